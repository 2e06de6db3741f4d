#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/user_state.h"
#include "services/debug_trace.h"
#include "services/module_table.h"
#include "services/trusted_file.h"

namespace {

struct LoadedModule {
  void* library;
  unsigned uses;
};

struct ModuleTable {
  std::mutex lock;
  std::map<HMODULE, LoadedModule> byHandle;
  HMODULE next = 0x100;
};

ModuleTable& modules() {
  static ModuleTable instance;
  return instance;
}

// Module names are plain words: a slash would let a caller point at any file
// (the current folder among them), and a leading dot at hidden or relative
// names, so both are refused before any file is looked for.
bool validModuleName(const char* name) {
  size_t length = name == nullptr ? 0 : std::strlen(name);
  if (length == 0 || length > 64 || name[0] == '.') return false;
  return std::all_of(name, name + length, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// The folders the dynamic loader would search for a library without a slash
// in its name, in its order: LD_LIBRARY_PATH, the program's run path, the
// system folders. The loader treats an empty or relative entry as relative to
// the current folder; those are dropped, which is what keeps the current
// folder out of the search.
std::vector<std::string> searchFolders() {
  std::vector<std::string> folders;
  void* self = dlopen(nullptr, RTLD_NOW);
  if (self == nullptr) return folders;
  Dl_serinfo size{};
  if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<unsigned char> storage(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    std::memcpy(info, &size, sizeof size);
    if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const char* folder = info->dls_serpath[i].dls_name;
        if (folder != nullptr && folder[0] == '/') folders.emplace_back(folder);
      }
    }
  }
  dlclose(self);
  return folders;
}

std::string findLibrary(const std::string& fileName) {
  for (const std::string& folder : searchFolders()) {
    std::string candidate = folder + "/" + fileName;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
  }
  return {};
}

std::string loadedModulePathUnlocked(void* library) {
  struct link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
  return map->l_name;
}

// Hands the name that could not be loaded back to the caller, and says why
// in the trace.
void reportFailure(char* failName, ULONG failLen, const char* name, const char* why) {
  PLATFORM_TRACE(kTraceModules, "DosLoadModule(\"%s\"): %s", name ? name : "(null)", why);
  if (failName == nullptr || failLen == 0) return;
  size_t length = name == nullptr ? 0 : std::min<size_t>(std::strlen(name), failLen - 1);
  if (length > 0) std::memcpy(failName, name, length);
  failName[length] = '\0';
}

// The module's own table of ordinals, or null when it carries none. dlsym
// looks in the libraries a module depends on as well, and a table found
// there numbers their entries, not this module's.
const MODULEORDINAL* ordinalTable(void* library) {
  void* table = dlsym(library, kModuleOrdinalsSymbol);
  if (table == nullptr) return nullptr;
  struct link_map* own = nullptr;
  struct link_map* holder = nullptr;
  Dl_info info{};
  if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(table, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own)
    return nullptr;
  return static_cast<const MODULEORDINAL*>(table);
}

// The exported name that the module's table gives `ordinal`, or null.
const char* nameOfOrdinal(void* library, ULONG ordinal) {
  for (const MODULEORDINAL* row = ordinalTable(library); row != nullptr && row->ordinal != 0; ++row)
    if (row->ordinal == ordinal) return row->name;
  return nullptr;
}

}  // namespace

APIRET DosLoadModule(char* failName, ULONG failLen, const char* moduleName, HMODULE* module) {
  if (module == nullptr) return ERROR_INVALID_PARAMETER;
  if (!validModuleName(moduleName)) {
    reportFailure(failName, failLen, moduleName, "not a plain module name");
    return ERROR_INVALID_NAME;
  }
  std::string fileName = "lib";
  for (const char* c = moduleName; *c != '\0'; ++c)
    fileName += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  fileName += ".so";

  std::string found = findLibrary(fileName);
  if (found.empty()) {
    reportFailure(failName, failLen, moduleName, "no such file in the library search path");
    return ERROR_MOD_NOT_FOUND;
  }
  // The first file the search finds is the one the name means; one that
  // someone else could have written or swapped is refused, not passed over
  // for a later folder, so the problem shows.
  std::string path = trustedModulePath(found);
  if (path.empty()) {
    reportFailure(failName, failLen, moduleName, "the file or a folder above it can be written by others");
    return ERROR_ACCESS_DENIED;
  }
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    reportFailure(failName, failLen, moduleName, "the file is not a loadable library");
    return ERROR_BAD_FORMAT;
  }

  ModuleTable& t = modules();
  std::lock_guard guard(t.lock);
  // dlopen hands back the same handle for a library already loaded, and
  // counts the use itself; our table mirrors that count.
  for (auto& [handle, loaded] : t.byHandle) {
    if (loaded.library == library) {
      ++loaded.uses;
      *module = handle;
      return NO_ERROR;
    }
  }
  HMODULE handle = t.next++;
  t.byHandle.emplace(handle, LoadedModule{library, 1});
  *module = handle;
  // A module that shares state with the user's other programs (the screen
  // saver's TUVIX) cannot when the user's state folder is unusable, and
  // writes no message of its own; the trace says why here.
  if (pmwin::traceTopics() & pmwin::kTraceHooks) {
    if (const std::string problem = userstate::folderProblem(); !problem.empty())
      PLATFORM_TRACE(kTraceHooks, "DosLoadModule(\"%s\"): the user's shared state cannot be had: %s", moduleName,
                     problem.c_str());
  }
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE module, ULONG ordinal, const char* name, PFN* address) {
  if (address == nullptr || (name == nullptr && ordinal == 0) || (name != nullptr && name[0] == '\0'))
    return ERROR_INVALID_PARAMETER;
  ModuleTable& t = modules();
  std::lock_guard guard(t.lock);
  auto it = t.byHandle.find(module);
  if (it == t.byHandle.end()) return ERROR_INVALID_HANDLE;
  const char* entry = name;
  if (ordinal != 0) {
    const char* listed = nameOfOrdinal(it->second.library, ordinal);
    if (listed == nullptr || (name != nullptr && std::strcmp(name, listed) != 0)) return ERROR_PROC_NOT_FOUND;
    entry = listed;
  }
  void* symbol = dlsym(it->second.library, entry);
  if (symbol == nullptr) return ERROR_PROC_NOT_FOUND;
  *address = reinterpret_cast<PFN>(symbol);
  return NO_ERROR;
}

std::string loadedModulePath(HMODULE module) {
  ModuleTable& t = modules();
  std::lock_guard guard(t.lock);
  auto it = t.byHandle.find(module);
  if (it == t.byHandle.end()) return {};
  const std::string path = loadedModulePathUnlocked(it->second.library);
  return path.empty() ? std::string() : canonicalPath(path);
}

bool retainModule(HMODULE module) {
  ModuleTable& t = modules();
  std::lock_guard guard(t.lock);
  auto it = t.byHandle.find(module);
  if (it == t.byHandle.end()) return false;
  // Our count and the loader's move together, so DosFreeModule can always
  // hand one use back to dlclose.
  void* again = dlopen(loadedModulePathUnlocked(it->second.library).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (again == nullptr) return false;
  ++it->second.uses;
  return true;
}

APIRET DosFreeModule(HMODULE module) {
  void* library = nullptr;
  {
    ModuleTable& t = modules();
    std::lock_guard guard(t.lock);
    auto it = t.byHandle.find(module);
    if (it == t.byHandle.end()) return ERROR_INVALID_HANDLE;
    library = it->second.library;
    if (--it->second.uses == 0) t.byHandle.erase(it);
  }
  dlclose(library);
  return NO_ERROR;
}
