// Start-up, the frame loop and shutdown.
