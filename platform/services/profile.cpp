#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <memory>
#include <mutex>

#include "platform/unique_fd.h"
#include "services/debug_trace.h"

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

// Makes each missing folder of `path` with mode 0700 (existing ones are left
// as they are).
bool makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Where a profile of that name is kept.
std::string profilePath(const char* fileName) {
  if (std::strchr(fileName, '/') != nullptr) return fileName;
  struct stat info {};
  if (stat(fileName, &info) == 0) return fileName;
  const std::string folder = configFolder();
  if (folder.empty() || !makeFolders(folder)) return fileName;
  return folder + "/" + fileName;
}

}  // namespace

HINI PrfOpenProfile(HAB, const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') {
    PLATFORM_TRACE(kTraceProfiles, "PrfOpenProfile: no file name");
    return NULLHANDLE;
  }
  const std::string path = profilePath(fileName);
  if (!canReadAndWrite(path.c_str())) {
    PLATFORM_TRACE(kTraceProfiles, "PrfOpenProfile(\"%s\"): not a file this process can read and write", path.c_str());
    return NULLHANDLE;
  }
  auto settings = std::make_unique<QSettings>(QString::fromLocal8Bit(path.c_str()), QSettings::IniFormat);
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  HINI handle = t.next++;
  t.open.emplace(handle, std::move(settings));
  return handle;
}

BOOL PrfQueryProfileData(HINI hini, const char* app, const char* key, void* buffer, ULONG* inOutSize) {
  // Names the profile, the application and the key; never the value.
  const auto refuse = [&](const char* why) {
    PLATFORM_TRACE(kTraceProfiles, "PrfQueryProfileData(%#lx, \"%s\", \"%s\"): %s", hini, app ? app : "(null)",
                   key ? key : "(null)", why);
    return FALSE;
  };
  if (!usableName(app) || !usableName(key) || buffer == nullptr || inOutSize == nullptr)
    return refuse("unusable name or no buffer");
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.open.find(hini);
  if (it == t.open.end()) return refuse("no such profile");
  QVariant value = it->second->value(settingsKey(app, key));
  // Values we write are byte arrays; anything else under the key (a damaged
  // or hand-edited line) is not a value we know how to hand out.
  if (value.typeId() != QMetaType::QByteArray) return refuse("no such key");
  QByteArray bytes = value.toByteArray();
  ULONG count = static_cast<ULONG>(std::min<qsizetype>(bytes.size(), *inOutSize));
  if (count > 0) std::memcpy(buffer, bytes.constData(), count);
  *inOutSize = count;
  return TRUE;
}

BOOL PrfWriteProfileData(HINI hini, const char* app, const char* key, const void* data, ULONG size) {
  // Names the profile, the application and the key; never the value.
  const auto refuse = [&](const char* why) {
    PLATFORM_TRACE(kTraceProfiles, "PrfWriteProfileData(%#lx, \"%s\", \"%s\"): %s", hini, app ? app : "(null)",
                   key ? key : "(null)", why);
    return FALSE;
  };
  if (!usableName(app) || !usableName(key) || (data == nullptr && size != 0))
    return refuse("unusable name or no data");
  ProfileTable& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.open.find(hini);
  if (it == t.open.end()) return refuse("no such profile");
  QSettings& settings = *it->second;
  QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
  if (size == 0) bytes = QByteArray("");
  settings.setValue(settingsKey(app, key), bytes);
  settings.sync();
  if (settings.status() == QSettings::AccessError) return refuse("the file could not be written");
  return TRUE;
}

BOOL PrfCloseProfile(HINI hini) {
  std::unique_ptr<QSettings> settings;
  {
    ProfileTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.open.find(hini);
    if (it == t.open.end()) {
      PLATFORM_TRACE(kTraceProfiles, "PrfCloseProfile(%#lx): no such profile", hini);
      return FALSE;
    }
    settings = std::move(it->second);
    t.open.erase(it);
  }
  settings->sync();
  return TRUE;
}
