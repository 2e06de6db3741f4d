# Tests of windows, queues, dialogs, controls, painting, desktop services.
