// The fixed window size and the shared sky colours.
