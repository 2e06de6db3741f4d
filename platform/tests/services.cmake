# Tests of profiles, threads, time, modules, hooks, desktop lockup.
