#include "platform/resources.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// Templates by (module, id). Registered once at start-up and read from any
// thread afterwards; the lock covers programs that register later.
template <typename T>
struct Registry {
  std::mutex mutex;
  std::map<std::pair<HMODULE, ULONG>, T> entries;

  void add(HMODULE module, ULONG id, T value) {
    std::lock_guard lock(mutex);
    entries.insert_or_assign({module, id}, std::move(value));
  }
  // std::map keeps elements in place, so the pointer stays good until the
  // same id is registered again.
  const T* find(HMODULE module, ULONG id) {
    std::lock_guard lock(mutex);
    auto it = entries.find({module, id});
    return it == entries.end() ? nullptr : &it->second;
  }
};

template <typename T>
Registry<T>& registry() {
  static auto* instance = new Registry<T>;
  return *instance;
}

}  // namespace

void registerDialogTemplate(HMODULE module, DialogTemplate dialog) {
  const ULONG id = dialog.id;
  registry<DialogTemplate>().add(module, id, std::move(dialog));
}

void registerMenuTemplate(HMODULE module, MenuTemplate menu) {
  const ULONG id = menu.id;
  registry<MenuTemplate>().add(module, id, std::move(menu));
}

void registerIconTemplate(HMODULE module, IconTemplate icon) {
  const ULONG id = icon.id;
  registry<IconTemplate>().add(module, id, std::move(icon));
}

void registerAccelTableTemplate(HMODULE module, AccelTableTemplate table) {
  const ULONG id = table.id;
  registry<AccelTableTemplate>().add(module, id, std::move(table));
}

const DialogTemplate* findDialogTemplate(HMODULE module, ULONG id) { return registry<DialogTemplate>().find(module, id); }
const MenuTemplate* findMenuTemplate(HMODULE module, ULONG id) { return registry<MenuTemplate>().find(module, id); }
const IconTemplate* findIconTemplate(HMODULE module, ULONG id) { return registry<IconTemplate>().find(module, id); }
const AccelTableTemplate* findAccelTableTemplate(HMODULE module, ULONG id) {
  return registry<AccelTableTemplate>().find(module, id);
}
