// The floor of any GLFW program's start-up: a 640 x 480 window opened, cleared and swapped once.
#include <GLFW/glfw3.h>

int main(void) {
    if (!glfwInit()) {
        return 1;
    }
    GLFWwindow *window = glfwCreateWindow(640, 480, "bare window", NULL, NULL);
    if (window == NULL) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glfwTerminate();
    return 0;
}
