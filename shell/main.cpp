// Program entry.
