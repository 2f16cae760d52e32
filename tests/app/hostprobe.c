/* A plain C host for the tests: loads the library with dlopen, as the suite's host
 * does, and checks what the host itself can see of the library's calls.
 *
 *   hostprobe locale LIB TEXT   DBSyncXE, LibExit, dlclose; after each step prints the
 *                               host's "%.2f" of 5.6, strtod("5.6") and whether the C
 *                               locale is the one the host had
 *   hostprobe plain LIB TEXT    DBSyncXE, LibExit, dlclose, then "returned"
 *   hostprobe thread LIB TEXT   DBSyncXE from a second thread, then from this (the
 *                               loading) thread, a modeless R08, LibExit, dlclose
 *
 * TEXT is the connection text; the library's own messages go to standard error. Exit 0
 * when the sequence ran, 1 when the library cannot be loaded, 2 on bad usage. */
#include "app/voran_reports.h"

#include <dlfcn.h>
#include <locale.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static VoranDBSyncXEFn dbSync;
static VoranReportFn r08;
static VoranLibExitFn libExit;
static const char *connectionText;
static char hostLocale[1024];

static void show(const char *stage)
{
    char shown[32];
    const char *now = setlocale(LC_ALL, NULL);
    snprintf(shown, sizeof shown, "%.2f", 5.6);
    printf("%s printf=%s strtod=%g locale=%s\n", stage, shown, strtod("5.6", NULL),
           now && strcmp(now, hostLocale) == 0 ? "kept" : "changed");
    fflush(stdout);
}

static void *syncOnOtherThread(void *unused)
{
    (void)unused;
    dbSync(0, 0, connectionText);
    return NULL;
}

int main(int argc, char **argv)
{
    void *lib;
    const char *mode;
    if (argc != 4)
        return 2;
    mode = argv[1];
    connectionText = argv[3];
    snprintf(hostLocale, sizeof hostLocale, "%s", setlocale(LC_ALL, NULL));

#if defined(__SANITIZE_ADDRESS__)
    /* LeakSanitizer cannot read the modules dlclose unmaps: what their static initialisers
       allocated would be reported as leaks of an unknown module. */
    lib = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#else
    lib = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
#endif
    if (!lib) {
        fprintf(stderr, "hostprobe: %s\n", dlerror());
        return 1;
    }
    dbSync = (VoranDBSyncXEFn)dlsym(lib, "DBSyncXE");
    r08 = (VoranReportFn)dlsym(lib, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    libExit = (VoranLibExitFn)dlsym(lib, "LibExit");
    if (!dbSync || !r08 || !libExit)
        return 1;

    if (strcmp(mode, "locale") == 0) {
        show("loaded");
        dbSync(0, 0, connectionText);
        show("DBSyncXE");
        libExit();
        show("LibExit");
        dlclose(lib);
        show("unloaded");
        return 0;
    }
    if (strcmp(mode, "plain") == 0) {
        dbSync(0, 0, connectionText);
        libExit();
        dlclose(lib);
        printf("returned\n");
        return 0;
    }
    if (strcmp(mode, "thread") == 0) {
        pthread_t other;
        if (pthread_create(&other, NULL, syncOnOtherThread, NULL) != 0)
            return 1;
        pthread_join(other, NULL);
        printf("other thread returned\n");
        fflush(stdout);
        dbSync(0, 0, connectionText);
        r08(0, 0);
        libExit();
        dlclose(lib);
        printf("returned\n");
        return 0;
    }
    return 2;
}
