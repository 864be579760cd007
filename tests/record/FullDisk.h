#pragma once
// A full disk for SQLite, while an object of this class lives: every write through the default
// file system layer fails with SQLITE_FULL, as it does when the disk has no room left.
// Reading goes on as usual.
#include <sqlite3.h>

namespace lerno::test {

class FullDisk {
public:
  FullDisk() {
    base() = sqlite3_vfs_find(nullptr);
    vfs() = *base();
    vfs().zName = "full-disk";
    vfs().szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
    vfs().xOpen = &open;
    sqlite3_vfs_register(&vfs(), 1);
  }
  ~FullDisk() {
    sqlite3_vfs_unregister(&vfs());
    sqlite3_vfs_register(base(), 1);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

private:
  // Our file first, the real one right after it.
  struct File {
    sqlite3_file own;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }

  static sqlite3_vfs*& base() {
    static sqlite3_vfs* b = nullptr;
    return b;
  }
  static sqlite3_vfs& vfs() {
    static sqlite3_vfs v{};
    return v;
  }
  static sqlite3_io_methods& methods() {
    static sqlite3_io_methods m{};
    return m;
  }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int openFlags, int* outFlags) {
    auto* own = reinterpret_cast<File*>(file);
    own->own.pMethods = nullptr;
    const int rc = base()->xOpen(base(), name, own->real(), openFlags, outFlags);
    if (rc != SQLITE_OK || !own->real()->pMethods)
      return rc;
    // Every call goes to the real file, but for writes.
    sqlite3_io_methods& m = methods();
    m.iVersion = own->real()->pMethods->iVersion;
    m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), b, n, at); };
    m.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; };
    m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
    m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    m.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
    m.xUnlock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
    m.xCheckReservedLock = [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
    m.xFileControl = [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); };
    m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); };
    m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    m.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
    // Reads through memory maps would pass by the checks above: none.
    m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
      *out = nullptr;
      return SQLITE_OK;
    };
    m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    own->own.pMethods = &m;
    return SQLITE_OK;
  }
};

} // namespace lerno::test
