#pragma once
// A SQLite VFS that forwards to the real one and fails writes on demand: a
// disk that fills after so many bytes, or every n-th write an I/O error.
// Installed as the default VFS for the scope of a `FaultyDisk`, so every
// store opened meanwhile (the game's too) writes through it.

#include <sqlite3.h>

#include <cstring>

namespace pellix::testing {

struct Faults {
    // Writes fail once this many bytes have been written (a disk that fills).
    long long budget = -1;
    // Every n-th write fails with an I/O error (0: never).
    int everyNth = 0;
    long long written = 0;
    long long writes = 0;
    long long failed = 0;
};
inline Faults g_faults;
inline sqlite3_vfs* g_real = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
    bool shmMapped;
};

inline bool DiskFull() { return g_faults.budget >= 0 && g_faults.written >= g_faults.budget; }

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

inline int ShimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    ++g_faults.writes;
    if (g_faults.everyNth > 0 && g_faults.writes % g_faults.everyNth == 0) {
        ++g_faults.failed;
        return SQLITE_IOERR_WRITE;
    }
    if (g_faults.budget >= 0 && g_faults.written + amount > g_faults.budget) {
        ++g_faults.failed;
        return SQLITE_FULL;
    }
    g_faults.written += amount;
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}

inline int ShimClose(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    return rc;
}
inline int ShimRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); }
inline int ShimTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
inline int ShimSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
inline int ShimSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
inline int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int ShimCheck(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
inline int ShimControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
inline int ShimSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int ShimDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The WAL index file is grown outside xWrite; on a full disk making it fails
// the way the real VFS reports it.
inline int ShimShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    if (extend && !shim->shmMapped && DiskFull()) {
        ++g_faults.failed;
        return SQLITE_IOERR_SHMSIZE;
    }
    int rc = Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
    if (rc == SQLITE_OK && *p) shim->shmMapped = true;
    return rc;
}
inline int ShimShmLock(sqlite3_file* f, int off, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), off, n, flags); }
inline void ShimShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int ShimShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
inline int ShimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int ShimUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline const sqlite3_io_methods kShimMethods = {
    3,         ShimClose,     ShimRead,      ShimWrite,      ShimTruncate, ShimSync,
    ShimSize,  ShimLock,      ShimUnlock,    ShimCheck,      ShimControl,  ShimSector,
    ShimDevice, ShimShmMap,   ShimShmLock,   ShimShmBarrier, ShimShmUnmap, ShimFetch,
    ShimUnfetch};

inline int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->shmMapped = false;
    std::memset(shim->real, 0, static_cast<size_t>(g_real->szOsFile));
    int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set.
    shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

inline sqlite3_vfs g_shim;

// Installs the faulty VFS as the default for the scope of a test.
struct FaultyDisk {
    FaultyDisk() {
        g_faults = {};
        g_real = sqlite3_vfs_find(nullptr);
        g_shim = *g_real;
        g_shim.zName = "pellix-faulty";
        g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
        g_shim.xOpen = ShimOpen;
        g_shim.pAppData = nullptr;
        sqlite3_vfs_register(&g_shim, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&g_shim);
        sqlite3_vfs_register(g_real, 1);
    }
};

}  // namespace pellix::testing
