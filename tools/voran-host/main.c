/* voran-host --lib PATH --server S --user U --password P [--company N] [--set-empresa N]
 *            [--report r08|r10|none] [--modeless]
 * Loads the report library as the suite's host does (dlopen, or LoadLibrary on Windows) and calls its exports in order:
 * DBSyncXE, optionally SetEmpresa, one report export, LibExit; then unloads it.
 * Exit status 0 when the sequence ran, whatever the library reported on the way.
 * A modal report (the default) returns only when a person closes its window. */
#include "app/voran_reports.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void usage(FILE *to)
{
    fputs("usage: voran-host --lib PATH --server S --user U --password P [--company N]\n"
          "                  [--set-empresa N] [--report r08|r10|none] [--modeless]\n"
          "                  [--message-loop [--close-after MS]]  (Windows)\n"
          "  --report r08|r10|none  report window to open (default r08); none: session only\n"
          "  --modeless             open the window modeless: the call returns at once\n"
          "Without --modeless the report window is modal: it needs a display and a person to\n"
          "close it, and voran-host waits until then. Without a display (QT_QPA_PLATFORM=offscreen\n"
          "or no DISPLAY) nobody can close it and voran-host waits for ever: use --modeless or\n"
          "--report none there. The role password comes from the setting VORAN_ROLE_PASSWORD.\n"
          "  --message-loop         (Windows) open the report from the host's own Win32 message\n"
          "                         loop and window, as the suite does; ends when that window closes\n"
          "  --close-after MS       (Windows, with --message-loop) close the library's windows MS\n"
          "                         milliseconds after the report opened, then end\n",
          to);
}

/* Loading a library: dlopen/dlsym on POSIX, LoadLibrary/GetProcAddress on Windows. */
#if defined(_WIN32)
#    include <windows.h>

typedef HMODULE Library;
/* void (*)(void) is the function pointer type GCC lets one cast to any other. */
typedef void (*Symbol)(void);

static const char *loadError(void)
{
    static char text[256];
    DWORD code = GetLastError();
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text, sizeof text,
                        NULL))
        snprintf(text, sizeof text, "error %lu", (unsigned long)code);
    return text;
}
static Library openLibrary(const char *path) { return LoadLibraryA(path); }
static Symbol findSymbol(Library lib, const char *name) { return (Symbol)(void (*)(void))GetProcAddress(lib, name); }
static int closeLibrary(Library lib) { return FreeLibrary(lib) ? 0 : -1; }
#else
#    include <dlfcn.h>

typedef void *Library;
typedef void *Symbol;

static const char *loadError(void) { return dlerror(); }
static Library openLibrary(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static Symbol findSymbol(Library lib, const char *name) { return dlsym(lib, name); }
static int closeLibrary(Library lib) { return dlclose(lib); }
#endif

static Symbol symbol(Library lib, const char *name)
{
    Symbol p = findSymbol(lib, name);
    if (!p)
        fprintf(stderr, "voran-host: %s not exported: %s\n", name, loadError());
    return p;
}

#if defined(_WIN32)
/* --message-loop: the suite's own Win32 loop (GetMessage/DispatchMessage) with a window of
 * its own; the report export is called from inside it, as the suite's menu does, and Qt's
 * windows live on that loop. --close-after MS: the host closes the visible windows of the
 * library (WM_CLOSE, as a person's click on X) that many milliseconds after opening one (modal or modeless). */
#    define WM_OPEN_REPORT (WM_APP + 1)
#    define CLOSE_TIMER 1

static struct
{
    HWND host;
    VoranReportFn open;
    unsigned modal;
    unsigned closeAfter;
    int closing;
} g_loop;

static BOOL CALLBACK closeLibraryWindow(HWND w, LPARAM count)
{
    if (w == g_loop.host || !IsWindowVisible(w))
        return TRUE;
    wchar_t title[256];
    char utf8[1024];
    RECT r;
    GetWindowTextW(w, title, 256);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, NULL, NULL);
    GetWindowRect(w, &r);
    printf("voran-host: closing window \"%s\" %ldx%ld\n", utf8, r.right - r.left, r.bottom - r.top);
    PostMessageW(w, WM_CLOSE, 0, 0);
    ++*(int *)count;
    return TRUE;
}

static LRESULT CALLBACK hostWindowProc(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_OPEN_REPORT:
        /* Set first: a modal report's own loop dispatches the host's timer too. */
        if (g_loop.closeAfter)
            SetTimer(w, CLOSE_TIMER, g_loop.closeAfter, NULL);
        if (g_loop.open)
            g_loop.open(0, g_loop.modal);
        if (g_loop.modal) {
            puts("voran-host: the modal report returned");
            DestroyWindow(w);
        }
        fflush(stdout);
        return 0;
    case WM_TIMER: {
        /* First pass: ask every library window to close. Next passes: end once none is left. */
        int open = 0;
        EnumThreadWindows(GetCurrentThreadId(), closeLibraryWindow, (LPARAM)&open);
        fflush(stdout);
        if (open == 0 || g_loop.closing++ > 50) {
            KillTimer(w, CLOSE_TIMER);
            DestroyWindow(w);
        } else {
            SetTimer(w, CLOSE_TIMER, 100, NULL);
        }
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(w, message, wp, lp);
}

/* Returns the loop's exit code; the report export runs inside the loop. */
static int runMessageLoop(VoranReportFn open, unsigned modal, unsigned closeAfter)
{
    WNDCLASSW wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = L"VoranHostWindow";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    if (!RegisterClassW(&wc))
        return -1;
    g_loop.open = open;
    g_loop.modal = modal;
    g_loop.closeAfter = closeAfter;
    g_loop.host = CreateWindowW(L"VoranHostWindow", L"voran-host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 120, NULL, NULL,
                                wc.hInstance, NULL);
    if (!g_loop.host)
        return -1;
    ShowWindow(g_loop.host, SW_SHOWNORMAL);
    PostMessageW(g_loop.host, WM_OPEN_REPORT, 0, 0);
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, NULL, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got < 0 ? -1 : (int)msg.wParam;
}
#endif

static int appendLine(char *buf, size_t size, const char *key, const char *value)
{
    size_t used = strlen(buf);
    int n = snprintf(buf + used, size - used, "%s=%s\r\n", key, value);
    return n >= 0 && (size_t)n < size - used;
}

int main(int argc, char **argv)
{
    const char *lib = NULL, *server = NULL, *user = NULL, *password = NULL;
    const char *company = NULL, *setEmpresa = NULL, *report = "r08";
    int modeless = 0, messageLoop = 0;
    const char *closeAfter = NULL;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char **target = NULL;
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            usage(stdout);
            return 0;
        }
        if (!strcmp(a, "--lib"))
            target = &lib;
        else if (!strcmp(a, "--server"))
            target = &server;
        else if (!strcmp(a, "--user"))
            target = &user;
        else if (!strcmp(a, "--password"))
            target = &password;
        else if (!strcmp(a, "--company"))
            target = &company;
        else if (!strcmp(a, "--set-empresa"))
            target = &setEmpresa;
        else if (!strcmp(a, "--report"))
            target = &report;
        else if (!strcmp(a, "--close-after"))
            target = &closeAfter;
        else if (!strcmp(a, "--modeless")) {
            modeless = 1;
            continue;
        } else if (!strcmp(a, "--message-loop")) {
            messageLoop = 1;
            continue;
        } else {
            fprintf(stderr, "voran-host: unknown argument %s\n", a);
            usage(stderr);
            return 2;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "voran-host: %s needs a value\n", a);
            return 2;
        }
        *target = argv[++i];
    }
    if (!lib || !server || !user || !password) {
        usage(stderr);
        return 2;
    }
    if (strcmp(report, "r08") && strcmp(report, "r10") && strcmp(report, "none")) {
        fprintf(stderr, "voran-host: --report must be r08, r10 or none\n");
        return 2;
    }
    char *end = NULL;
    double empresa = 0;
    if (setEmpresa) {
        empresa = strtod(setEmpresa, &end);
        if (end == setEmpresa || *end) {
            fprintf(stderr, "voran-host: --set-empresa needs a number\n");
            return 2;
        }
    }

#if defined(_WIN32)
    unsigned long closeAfterMs = 0;
    if (closeAfter) {
        closeAfterMs = strtoul(closeAfter, &end, 10);
        if (end == closeAfter || *end) {
            fprintf(stderr, "voran-host: --close-after needs milliseconds\n");
            return 2;
        }
    }
#else
    if (messageLoop || closeAfter) {
        fprintf(stderr, "voran-host: --message-loop and --close-after are Windows host options\n");
        return 2;
    }
#endif

    char text[4096] = "";
    if (!appendLine(text, sizeof text, "SERVER NAME", server) || !appendLine(text, sizeof text, "USER NAME", user)
        || !appendLine(text, sizeof text, "PASSWORD", password)
        || (company && !appendLine(text, sizeof text, "DEFAULT COMPANY", company))) {
        fprintf(stderr, "voran-host: connection text too long\n");
        return 2;
    }

    Library handle = openLibrary(lib);
    if (!handle) {
        fprintf(stderr, "voran-host: cannot load %s: %s\n", lib, loadError());
        return 1;
    }
    /* POSIX allows object-to-function pointer conversion for dlsym results; on Windows
     * GetProcAddress returns a function pointer already. */
    VoranDBSyncXEFn dbSync = (VoranDBSyncXEFn)symbol(handle, "DBSyncXE");
    VoranSetEmpresaFn setEmp = (VoranSetEmpresaFn)symbol(handle, "SetEmpresa");
    VoranReportFn r08 = (VoranReportFn)symbol(handle, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    VoranReportFn r10 = (VoranReportFn)symbol(handle, "Ex_F_RMapaRegistroPHV6");
    VoranLibExitFn libExit = (VoranLibExitFn)symbol(handle, "LibExit");
    if (!dbSync || !setEmp || !r08 || !r10 || !libExit) {
        closeLibrary(handle);
        return 1;
    }

    dbSync(0, 0, text);
    memset(text, 0, sizeof text); /* the password stays with the library only */
    if (setEmpresa)
        setEmp(empresa);
    VoranReportFn open = !strcmp(report, "r08") ? r08 : !strcmp(report, "r10") ? r10 : NULL;
#if defined(_WIN32)
    if (messageLoop) {
        if (runMessageLoop(open, modeless ? 0u : 1u, (unsigned)closeAfterMs) < 0)
            fprintf(stderr, "voran-host: the host window could not be made\n");
    } else
#endif
        if (open)
        open(0, modeless ? 0u : 1u);
    libExit();

    if (closeLibrary(handle) != 0) {
        fprintf(stderr, "voran-host: cannot unload %s: %s\n", lib, loadError());
        return 1;
    }
    return 0;
}
