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
  int fd = open(fileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return false;
  struct stat info {};
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  return regular;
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

std::string configFolder() {
  if (const char* config = getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/praxolin";
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') return std::string(home) + "/.config/praxolin";
  return {};
}

HINI PrfOpenProfile(HAB, const char* fileName) {
  if (fileName == nullptr || fileName[0] == '\0') return NULLHANDLE;
  const std::string path = profilePath(fileName);
  if (!canReadAndWrite(path.c_str())) return NULLHANDLE;
  auto settings = std::make_unique<QSettings>(QString::fromLocal8Bit(path.c_str()), QSettings::IniFormat);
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
