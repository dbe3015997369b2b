// Test helper: asks the windows of a process to close the way a window
// manager does when the user clicks the title bar's close or presses
// Alt+F4 (a WM_DELETE_WINDOW message), for the host tests under Xvfb, where
// no window manager runs.
//   corvalindo-pedir-fechamento <pid>   exits 0 when a window was asked
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Other programs' windows on the same display may go while they are read:
// a window that is gone is skipped, not a reason to stop (Xlib's default
// handler ends the program on any error).
int ignorar_janela_sumida(Display*, XErrorEvent* erro) {
    if (erro->error_code == BadWindow) return 0;
    char texto[160];
    XGetErrorText(erro->display, erro->error_code, texto, sizeof texto);
    std::fprintf(stderr, "erro do X: %s\n", texto);
    std::exit(2);
}

long pid_da_janela(Display* tela, Window janela, Atom atomo_pid) {
    Atom tipo;
    int formato;
    unsigned long itens, resto;
    unsigned char* dados = nullptr;
    long pid = -1;
    if (XGetWindowProperty(tela, janela, atomo_pid, 0, 1, False, XA_CARDINAL, &tipo, &formato, &itens, &resto,
                           &dados) == Success &&
        dados && itens == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(dados));
    if (dados) XFree(dados);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: corvalindo-pedir-fechamento <pid>\n");
        return 2;
    }
    long pid = std::atol(argv[1]);
    Display* tela = XOpenDisplay(nullptr);
    if (!tela) {
        std::fprintf(stderr, "sem tela\n");
        return 2;
    }
    XSetErrorHandler(ignorar_janela_sumida);
    Atom atomo_pid = XInternAtom(tela, "_NET_WM_PID", False);
    Atom protocolos = XInternAtom(tela, "WM_PROTOCOLS", False);
    Atom apagar = XInternAtom(tela, "WM_DELETE_WINDOW", False);
    Window raiz, pai;
    Window* filhas = nullptr;
    unsigned int n = 0;
    int pedidas = 0;
    if (XQueryTree(tela, DefaultRootWindow(tela), &raiz, &pai, &filhas, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            if (pid_da_janela(tela, filhas[i], atomo_pid) != pid) continue;
            XWindowAttributes atributos;
            if (!XGetWindowAttributes(tela, filhas[i], &atributos) || atributos.map_state != IsViewable) continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = filhas[i];
            e.xclient.message_type = protocolos;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(apagar);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(tela, filhas[i], False, NoEventMask, &e);
            ++pedidas;
        }
        if (filhas) XFree(filhas);
    }
    XSync(tela, False);
    XCloseDisplay(tela);
    return pedidas > 0 ? 0 : 1;
}
