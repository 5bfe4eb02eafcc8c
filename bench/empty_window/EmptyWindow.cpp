// The floor for start-up: an SDL2 window with an OpenGL 3.3 core context, cleared and shown once, then
// an orderly exit. scripts/measure-desktop.sh runs it beside the game and prints the ratios.
//   bench_empty_window [--width W] [--height H]
// Prints "first frame after <ms> ms", counted from main() like the game's --timing.

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    int width = 540, height = 960;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0)
            width = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--height") == 0)
            height = std::atoi(argv[i + 1]);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "WINDOW: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "WINDOW: no OpenGL 3.3 core window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_PumpEvents();
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("first frame after %.1f ms\n", ms);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
