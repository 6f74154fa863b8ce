// The game's images, drawn procedurally.
