// Satellite flight, orbit capture and circling, and the planet scroll.
