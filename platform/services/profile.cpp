#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/unique_fd.h"

namespace {

// Every open profile, by handle. QSettings objects are reentrant but not
// thread-safe, and the editor reads its profile on the loader thread while
// the main thread may write, so every use goes through this one lock.
struct ProfileTable {
  std::mutex lock;
  std::map<HINI, std::unique_ptr<QSettings>> open;
  HINI next = 1;
};

ProfileTable& table() {
  static ProfileTable instance;
  return instance;
}

// QSettings takes "/" as a group separator and "\" as its escape, so names
// holding either would land under another application or key.
bool usableName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strpbrk(name, "/\\") == nullptr;
}

QString settingsKey(const char* app, const char* key) {
  return QString::fromUtf8(app) + QLatin1Char('/') + QString::fromUtf8(key);
}

// Opening the file for reading and writing ourselves asks the kernel the
// exact question (folder, permissions, read-only file system) before QSettings
// gets a chance to fail silently at its first write.
bool canReadAndWrite(const char* fileName) {
  const UniqueFd fd(open(fileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
  struct stat info {};
  return fd && fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

HINI PrfOpenProfile(HAB, const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return NULLHANDLE;
  if (!canReadAndWrite(fileName)) return NULLHANDLE;
  auto settings = std::make_unique<QSettings>(QString::fromLocal8Bit(fileName), QSettings::IniFormat);
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  HINI handle = t.next++;
  t.open.emplace(handle, std::move(settings));
  return handle;
}

BOOL PrfQueryProfileData(HINI hini, const char* app, const char* key, void* buffer, ULONG* inOutSize) {
  if (!usableName(app) || !usableName(key) || buffer == nullptr || inOutSize == nullptr) return FALSE;
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.open.find(hini);
  if (it == t.open.end()) return FALSE;
  QVariant value = it->second->value(settingsKey(app, key));
  // Values we write are byte arrays; anything else under the key (a damaged
  // or hand-edited line) is not a value we know how to hand out.
  if (value.typeId() != QMetaType::QByteArray) return FALSE;
  QByteArray bytes = value.toByteArray();
  ULONG count = static_cast<ULONG>(std::min<qsizetype>(bytes.size(), *inOutSize));
  if (count > 0) std::memcpy(buffer, bytes.constData(), count);
  *inOutSize = count;
  return TRUE;
}

BOOL PrfWriteProfileData(HINI hini, const char* app, const char* key, const void* data, ULONG size) {
  if (!usableName(app) || !usableName(key) || (data == nullptr && size != 0)) return FALSE;
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.open.find(hini);
  if (it == t.open.end()) return FALSE;
  QSettings& settings = *it->second;
  QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
  if (size == 0) bytes = QByteArray("");
  settings.setValue(settingsKey(app, key), bytes);
  settings.sync();
  return settings.status() == QSettings::AccessError ? FALSE : TRUE;
}

BOOL PrfCloseProfile(HINI hini) {
  std::unique_ptr<QSettings> settings;
  {
    ProfileTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.open.find(hini);
    if (it == t.open.end()) return FALSE;
    settings = std::move(it->second);
    t.open.erase(it);
  }
  settings->sync();
  return TRUE;
}
