// The game's music, composed and written as an XM module.
