// Start-up GL state and the texture table.
