/* The C interface of libvoran_reports: the five functions a host calls, in this order:
 * DBSyncXE once, SetEmpresa any number of times, the report exports as often as wanted,
 * then LibExit before unloading. All calls on the host's user-interface thread.
 * Usable from C and C++. */
#ifndef VORAN_REPORTS_H
#define VORAN_REPORTS_H

#include <stdint.h>

/* The host passes the first three 32-bit arguments in EAX, EDX, ECX and removes nothing
 * itself: on 32-bit x86 that is regparm(3) with the callee popping its stack arguments
 * (SetEmpresa's double). Other targets have a single convention. */
#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#    define VORAN_CALL __attribute__((regparm(3), stdcall))
#else
#    define VORAN_CALL
#endif

#if defined(_WIN32)
#    if defined(VORAN_REPORTS_BUILDING)
#        define VORAN_EXPORT __declspec(dllexport)
#    else
#        define VORAN_EXPORT __declspec(dllimport)
#    endif
#elif defined(__GNUC__) || defined(__clang__)
#    define VORAN_EXPORT __attribute__((visibility("default")))
#else
#    define VORAN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the database session. connectionText: KEY=VALUE lines (SERVER NAME, USER NAME,
 * PASSWORD, DEFAULT COMPANY) in the system's 8-bit encoding. The first two arguments are
 * ignored. */
VORAN_EXPORT void VORAN_CALL DBSyncXE(uint32_t ignored1, uint32_t ignored2, const char *connectionText);
/* Switches the session's working company. */
VORAN_EXPORT void VORAN_CALL SetEmpresa(double codigoEmpresa);
/* Opens a report window; only the low byte of modal is read (0: modeless, returns at once). */
VORAN_EXPORT void VORAN_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(uint32_t ignored, uint32_t modal);
VORAN_EXPORT void VORAN_CALL Ex_F_RMapaRegistroPHV6(uint32_t ignored, uint32_t modal);
/* Ends the library: destroys its windows and closes the session. */
VORAN_EXPORT void VORAN_CALL LibExit(void);

typedef void(VORAN_CALL *VoranDBSyncXEFn)(uint32_t, uint32_t, const char *);
typedef void(VORAN_CALL *VoranSetEmpresaFn)(double);
typedef void(VORAN_CALL *VoranReportFn)(uint32_t, uint32_t);
typedef void(VORAN_CALL *VoranLibExitFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* VORAN_REPORTS_H */
