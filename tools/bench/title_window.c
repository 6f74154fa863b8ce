// What a first frame like the title's costs any program on the renderer: a 640 x 480 window
// that draws, once, a smooth-shaded quad over the whole window, a mipmapped RGBA image added onto
// it as the logo is, and a quad blended by its alpha as the text is, then swaps.
#include <GL/glu.h>     // Required for: gluBuild2DMipmaps
#include <GLFW/glfw3.h> // Required for: the window and its context
#include <stdlib.h>     // Required for: malloc(), free()

enum { SIDE = 256 };

static void quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
}

int main(void) {
    if (!glfwInit()) {
        return 1;
    }
    GLFWwindow *window = glfwCreateWindow(640, 480, "title window", NULL, NULL);
    if (window == NULL) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);

    unsigned char *pixels = malloc(SIDE * SIDE * 4);
    if (pixels == NULL) {
        glfwTerminate();
        return 1;
    }
    for (int i = 0; i < SIDE * SIDE * 4; i++) {
        pixels[i] = (unsigned char)(i * 7);
    }
    glBindTexture(GL_TEXTURE_2D, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    free(pixels);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor3f(0.97f, 0.98f, 0.99f);
    glVertex2f(0, 0);
    glVertex2f(640, 0);
    glColor3f(0.0f, 0.23f, 0.44f);
    glVertex2f(640, 480);
    glVertex2f(0, 480);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1, 1, 1, 1);
    quad(133, 97, 506, 382);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3f(0.78f, 0.59f, 0.0f);
    quad(50, 200, 400, 230);

    glfwSwapBuffers(window);
    glfwTerminate();
    return 0;
}
