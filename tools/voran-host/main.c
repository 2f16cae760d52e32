/* voran-host --lib PATH --server S --user U --password P [--company N] [--set-empresa N]
 *            [--report r08|r10|none] [--modeless]
 * Loads the report library as the suite's host does and calls its exports in order:
 * DBSyncXE, optionally SetEmpresa, one report export, LibExit; then unloads it.
 * Exit status 0 when the sequence ran, whatever the library reported on the way.
 * A modal report (the default) returns only when a person closes its window. */
#include "app/voran_reports.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void usage(FILE *to)
{
    fputs("usage: voran-host --lib PATH --server S --user U --password P [--company N]\n"
          "                  [--set-empresa N] [--report r08|r10|none] [--modeless]\n"
          "  --report r08|r10|none  report window to open (default r08); none: session only\n"
          "  --modeless             open the window modeless: the call returns at once\n"
          "Without --modeless the report window is modal: it needs a display and a person to\n"
          "close it, and voran-host waits until then. Without a display (QT_QPA_PLATFORM=offscreen\n"
          "or no DISPLAY) nobody can close it and voran-host waits for ever: use --modeless or\n"
          "--report none there. The role password comes from the setting VORAN_ROLE_PASSWORD.\n",
          to);
}

static void *symbol(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    if (!p)
        fprintf(stderr, "voran-host: %s not exported: %s\n", name, dlerror());
    return p;
}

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
    int modeless = 0;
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
        else if (!strcmp(a, "--modeless")) {
            modeless = 1;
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

    char text[4096] = "";
    if (!appendLine(text, sizeof text, "SERVER NAME", server) || !appendLine(text, sizeof text, "USER NAME", user)
        || !appendLine(text, sizeof text, "PASSWORD", password)
        || (company && !appendLine(text, sizeof text, "DEFAULT COMPANY", company))) {
        fprintf(stderr, "voran-host: connection text too long\n");
        return 2;
    }

    void *handle = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "voran-host: cannot load %s: %s\n", lib, dlerror());
        return 1;
    }
    /* POSIX allows object-to-function pointer conversion for dlsym results. */
    VoranDBSyncXEFn dbSync = (VoranDBSyncXEFn)symbol(handle, "DBSyncXE");
    VoranSetEmpresaFn setEmp = (VoranSetEmpresaFn)symbol(handle, "SetEmpresa");
    VoranReportFn r08 = (VoranReportFn)symbol(handle, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    VoranReportFn r10 = (VoranReportFn)symbol(handle, "Ex_F_RMapaRegistroPHV6");
    VoranLibExitFn libExit = (VoranLibExitFn)symbol(handle, "LibExit");
    if (!dbSync || !setEmp || !r08 || !r10 || !libExit) {
        dlclose(handle);
        return 1;
    }

    dbSync(0, 0, text);
    memset(text, 0, sizeof text); /* the password stays with the library only */
    if (setEmpresa)
        setEmp(empresa);
    if (!strcmp(report, "r08"))
        r08(0, modeless ? 0u : 1u);
    else if (!strcmp(report, "r10"))
        r10(0, modeless ? 0u : 1u);
    libExit();

    if (dlclose(handle) != 0) {
        fprintf(stderr, "voran-host: cannot unload %s: %s\n", lib, dlerror());
        return 1;
    }
    return 0;
}
