#include "server/store/open_store.h"

#include "server/store/postgres_store.h"
#include "server/store/sqlite_store.h"

namespace server {

StatusOr<std::unique_ptr<Store>> OpenStore(const std::string& spec) {
  if (IsPostgresUrl(spec)) {
    auto store = PostgresStore::Open(spec);
    if (!store.ok()) return store.status();
    return std::unique_ptr<Store>(std::move(store.value()));
  }
  auto store = SqliteStore::Open(spec);
  if (!store.ok()) return store.status();
  return std::unique_ptr<Store>(std::move(store.value()));
}

}  // namespace server
