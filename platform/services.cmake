# Profiles, threads, time, modules, hooks, desktop lockup.
