// A stand-in for the game in the page, built by `./scripts/web.sh --standin`: it loads the way the
// game does (code, data package, the fonts the page puts in /fonts, the command line) and draws what
// the page's tests look for, so the page, its server, the service worker and the tests can be tried
// without the game. It draws the privacy gate's backdrop and panel until the first click, then the
// loading screen's skin.

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

static int accepted = 0;
static int frames = 0;

static EM_BOOL OnClick(int type, const EmscriptenMouseEvent* e, void* user) {
    (void)type, (void)e, (void)user;
    if (!accepted)
        printf("STANDIN: okay pressed\n");
    accepted = 1;
    return EM_TRUE;
}

static void Frame(void) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int pw = (int)(w * ratio + 0.5), ph = (int)(h * ratio + 0.5);
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if (cw != pw || ch != ph)
        emscripten_set_canvas_element_size("#canvas", pw, ph);
    glViewport(0, 0, pw, ph);
    glDisable(GL_SCISSOR_TEST);
    if (accepted) {
        glClearColor(0.98f, 0.86f, 0.78f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        glClearColor(0.36f, 0.55f, 0.72f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(pw / 10, ph / 5, pw * 8 / 10, ph * 3 / 5);
        glClearColor(0.13f, 0.14f, 0.18f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (frames++ == 0)
        EM_ASM({
            if (Module.trimlineFirstFrame)
                Module.trimlineFirstFrame();
        });
}

int main(int argc, char** argv) {
    printf("STANDIN: %d arguments:", argc - 1);
    for (int i = 1; i < argc; ++i)
        printf(" %s", argv[i]);
    printf("\n");
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--fonts") == 0) {
            char list[1024];
            snprintf(list, sizeof list, "%s", argv[i + 1]);
            for (char* path = strtok(list, ":"); path; path = strtok(NULL, ":")) {
                struct stat s;
                if (stat(path, &s) == 0)
                    printf("STANDIN: font %s, %lld bytes\n", path, (long long)s.st_size);
                else
                    fprintf(stderr, "STANDIN: font %s is missing\n", path);
            }
        }
    struct stat s;
    if (stat("/fonts/CherryBomb-Regular.otf", &s) == 0)
        printf("STANDIN: heading font, %lld bytes\n", (long long)s.st_size);
    if (stat("/data/config/UiStyle.json", &s) == 0)
        printf("STANDIN: data, %lld bytes of the style\n", (long long)s.st_size);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        EM_ASM({ Module.trimlineFatal("no WebGL 2 context"); });
        return 1;
    }
    emscripten_webgl_make_context_current(context);
    emscripten_set_click_callback("#canvas", NULL, EM_FALSE, OnClick);
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
