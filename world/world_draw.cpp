// Play-screen and sky drawing.
