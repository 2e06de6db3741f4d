# Windows, queues, dialogs, controls, painting, desktop services.
