// 3DS mesh reading.
