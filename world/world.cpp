// World state and the layout of a new run.
