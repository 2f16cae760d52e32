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
          "                  [--message-loop [--close-by message|alt-f4 [--type TEXT] [--shot FILE.bmp]\n"
          "                  [--wait-ms MS]]]  (Windows)\n"
          "  --report r08|r10|none  report window to open (default r08); none: session only\n"
          "  --modeless             open the window modeless: the call returns at once\n"
          "Without --modeless the report window is modal: it needs a display and a person to\n"
          "close it, and voran-host waits until then. Without a display (QT_QPA_PLATFORM=offscreen\n"
          "or no DISPLAY) nobody can close it and voran-host waits for ever: use --modeless or\n"
          "--report none there. The role password comes from the setting VORAN_ROLE_PASSWORD.\n"
          "  --message-loop         (Windows) open the report from the host's own Win32 message\n"
          "                         loop and window, as the suite does; ends when that window closes\n"
          "  --close-by HOW         (Windows, with --message-loop) once a library window shows,\n"
          "                         act as a person: type --type TEXT into it (key input), save the\n"
          "                         screen to --shot FILE.bmp, then close it by a WM_CLOSE message\n"
          "                         (a click on X) or the keys Alt+F4; exit 3 when no window shows,\n"
          "                         it does not close or a modal call does not return within\n"
          "                         --wait-ms (default 60000) each\n",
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
 * windows live on that loop. --close-by makes the host act as a person would once a library
 * window shows: --type types text into it (real key input, SendInput), --shot saves the
 * screen then, and the window is closed by WM_CLOSE (a click on X) or Alt+F4. The host polls
 * (no fixed waits) and gives up after --wait-ms: no window, or one that does not close, or a
 * modal call that does not return, ends the host with exit status 3. */
#    define WM_OPEN_REPORT (WM_APP + 1)
#    define POLL_TIMER 1
#    define POLL_MS 100

enum CloseBy { CLOSE_NONE, CLOSE_MESSAGE, CLOSE_ALT_F4 };
enum Stage { WAITING, ACTIVATING, TYPED, CLOSING, CLOSED };

static struct
{
    HWND host;
    VoranReportFn open;
    unsigned modal;
    enum CloseBy closeBy;
    const char *type;
    const char *typing; /* what is left to type */
    const char *shot;
    unsigned long waitMs;
    enum Stage stage;
    DWORD stageStart;
    HWND window;
    int failed;
    int inReport;
} g_loop;

static BOOL CALLBACK findLibraryWindow(HWND w, LPARAM found)
{
    if (w == g_loop.host || !IsWindowVisible(w) || GetWindowTextLengthW(w) == 0)
        return TRUE;
    *(HWND *)found = w;
    return FALSE;
}

static HWND libraryWindow(void)
{
    HWND found = NULL;
    EnumThreadWindows(GetCurrentThreadId(), findLibraryWindow, (LPARAM)&found);
    return found;
}

static void printWindow(const char *what, HWND w)
{
    wchar_t title[256];
    char utf8[1024];
    RECT r;
    GetWindowTextW(w, title, 256);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, NULL, NULL);
    GetWindowRect(w, &r);
    printf("voran-host: %s window \"%s\" %ldx%ld\n", what, utf8, r.right - r.left, r.bottom - r.top);
    fflush(stdout);
}

static void sendKey(WORD vk, int up)
{
    INPUT in;
    memset(&in, 0, sizeof in);
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    /* Qt maps keys by their scan code too: a key without one types nothing. */
    in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

/* Types the text with the keys of the keyboard layout (Shift where it needs one), up to and
 * including the first Tab or Enter: the rest waits until the focus has moved. Returns the rest. */
static const char *typeText(const char *text)
{
    for (; *text; ++text) {
        SHORT key = VkKeyScanA(*text);
        if (key == -1)
            continue;
        int shift = (key >> 8) & 1;
        if (shift)
            sendKey(VK_SHIFT, 0);
        sendKey(LOBYTE(key), 0);
        sendKey(LOBYTE(key), 1);
        if (shift)
            sendKey(VK_SHIFT, 1);
        if (*text == '\t' || *text == '\n')
            return text + 1;
    }
    return text;
}

/* The screen as a 24-bit BMP. */
static int saveScreen(const char *path)
{
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(NULL), mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFOHEADER info;
    memset(&info, 0, sizeof info);
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u, size = stride * (DWORD)h;
    unsigned char *pixels = malloc(size);
    int ok = pixels && GetDIBits(mem, bitmap, 0, (UINT)h, pixels, (BITMAPINFO *)&info, DIB_RGB_COLORS) == h;
    FILE *f = ok ? fopen(path, "wb") : NULL;
    if (f) {
        BITMAPFILEHEADER file;
        memset(&file, 0, sizeof file);
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info;
        file.bfSize = file.bfOffBits + size;
        ok = fwrite(&file, sizeof file, 1, f) == 1 && fwrite(&info, sizeof info, 1, f) == 1
            && fwrite(pixels, size, 1, f) == 1;
        ok = fclose(f) == 0 && ok;
    } else {
        ok = 0;
    }
    free(pixels);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return ok;
}

static void enterStage(enum Stage stage)
{
    g_loop.stage = stage;
    g_loop.stageStart = GetTickCount();
}

static void fail(const char *why)
{
    fprintf(stderr, "voran-host: check failed: %s\n", why);
    g_loop.failed = 1;
    KillTimer(g_loop.host, POLL_TIMER);
    /* Not from inside a modal report's loop: the quit message would end Qt's loop, not ours. */
    if (!g_loop.inReport)
        DestroyWindow(g_loop.host);
}

static void closeWindow(HWND w)
{
    if (g_loop.closeBy == CLOSE_ALT_F4) {
        SetForegroundWindow(w);
        sendKey(VK_MENU, 0);
        sendKey(VK_F4, 0);
        sendKey(VK_F4, 1);
        sendKey(VK_MENU, 1);
    } else {
        PostMessageW(w, WM_CLOSE, 0, 0);
    }
}

static void poll(void)
{
    HWND w = libraryWindow();
    DWORD waited = GetTickCount() - g_loop.stageStart;
    switch (g_loop.stage) {
    case WAITING:
        if (!w) {
            if (waited > g_loop.waitMs)
                fail("no library window showed");
            return;
        }
        g_loop.window = w;
        printWindow("shown", w);
        SetForegroundWindow(w);
        enterStage(ACTIVATING);
        return;
    case ACTIVATING:
        /* Keys go to the active window: type once the report's window is it. */
        if (GetForegroundWindow() != g_loop.window || GetActiveWindow() != g_loop.window) {
            if (waited > g_loop.waitMs)
                fail("the library window did not become the active one");
            return;
        }
        g_loop.typing = g_loop.type ? g_loop.type : "";
        enterStage(TYPED);
        return;
    case TYPED:
        /* A key at a time once the keys before it have left the queue. */
        if (HIWORD(GetQueueStatus(QS_KEY)) != 0) {
            if (waited > g_loop.waitMs)
                fail("the typed keys were not taken");
            return;
        }
        if (*g_loop.typing) {
            g_loop.typing = typeText(g_loop.typing);
            if (!*g_loop.typing) {
                printf("voran-host: typed \"%s\"\n", g_loop.type);
                fflush(stdout);
            }
            return;
        }
        if (g_loop.shot) {
            if (!saveScreen(g_loop.shot))
                fail("the screen could not be saved");
            else
                printf("voran-host: screen saved to %s\n", g_loop.shot);
        }
        if (g_loop.failed)
            return;
        printWindow("closing", g_loop.window);
        closeWindow(g_loop.window);
        enterStage(CLOSING);
        return;
    case CLOSING:
        if (IsWindow(g_loop.window) && IsWindowVisible(g_loop.window)) {
            if (waited > g_loop.waitMs)
                fail("the library window did not close");
            return;
        }
        puts("voran-host: the window closed");
        fflush(stdout);
        enterStage(CLOSED);
        if (!g_loop.modal) {
            KillTimer(g_loop.host, POLL_TIMER);
            DestroyWindow(g_loop.host);
        }
        return;
    case CLOSED:
        /* Modal: the export must come back now that its window is gone. */
        if (waited > g_loop.waitMs)
            fail("the modal report did not return after its window closed");
        return;
    }
}

static LRESULT CALLBACK hostWindowProc(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_OPEN_REPORT:
        /* Set first: a modal report's own loop dispatches the host's timer too. */
        if (g_loop.closeBy != CLOSE_NONE) {
            enterStage(WAITING);
            SetTimer(w, POLL_TIMER, POLL_MS, NULL);
        }
        if (g_loop.open) {
            g_loop.inReport = 1;
            g_loop.open(0, g_loop.modal);
            g_loop.inReport = 0;
        }
        if (g_loop.modal) {
            puts("voran-host: the modal report returned");
            fflush(stdout);
            KillTimer(w, POLL_TIMER);
            if (g_loop.closeBy != CLOSE_NONE && g_loop.stage < CLOSING && !g_loop.failed) {
                fprintf(stderr, "voran-host: check failed: the modal report returned before its window closed\n");
                g_loop.failed = 1;
            }
            DestroyWindow(w);
        } else if (g_loop.failed) {
            DestroyWindow(w);
        }
        return 0;
    case WM_TIMER: poll(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(w, message, wp, lp);
}

/* Returns 0, 3 when the host's check failed, -1 when the host window could not be made; the
 * report export runs inside the loop. */
static int runMessageLoop(VoranReportFn open, unsigned modal)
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
    if (got < 0)
        return -1;
    return g_loop.failed ? 3 : 0;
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
    const char *closeBy = NULL, *type = NULL, *shot = NULL, *waitMs = NULL;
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
        else if (!strcmp(a, "--close-by"))
            target = &closeBy;
        else if (!strcmp(a, "--type"))
            target = &type;
        else if (!strcmp(a, "--shot"))
            target = &shot;
        else if (!strcmp(a, "--wait-ms"))
            target = &waitMs;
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
    g_loop.waitMs = 60000;
    if (waitMs) {
        g_loop.waitMs = strtoul(waitMs, &end, 10);
        if (end == waitMs || *end) {
            fprintf(stderr, "voran-host: --wait-ms needs milliseconds\n");
            return 2;
        }
    }
    if (closeBy) {
        if (!strcmp(closeBy, "message"))
            g_loop.closeBy = CLOSE_MESSAGE;
        else if (!strcmp(closeBy, "alt-f4"))
            g_loop.closeBy = CLOSE_ALT_F4;
        else {
            fprintf(stderr, "voran-host: --close-by must be message or alt-f4\n");
            return 2;
        }
    }
    if ((type || shot || waitMs) && !closeBy) {
        fprintf(stderr, "voran-host: --type, --shot and --wait-ms go with --close-by\n");
        return 2;
    }
    if (closeBy && !messageLoop) {
        fprintf(stderr, "voran-host: --close-by needs --message-loop\n");
        return 2;
    }
    g_loop.type = type;
    g_loop.shot = shot;
#else
    if (messageLoop || closeBy || type || shot || waitMs) {
        fprintf(stderr,
                "voran-host: --message-loop, --close-by, --type, --shot and --wait-ms are Windows host "
                "options\n");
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
    int loopStatus = 0;
#if defined(_WIN32)
    if (messageLoop) {
        loopStatus = runMessageLoop(open, modeless ? 0u : 1u);
        if (loopStatus < 0)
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
    return loopStatus < 0 ? 1 : loopStatus;
}
