// The seeded generator behind every planet layout.
