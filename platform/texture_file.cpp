// TGA files into GL textures, with stb_image and GLU mipmaps.
