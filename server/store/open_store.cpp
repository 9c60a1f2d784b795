/*
 * Turns an address into a ready Store, moving the concrete backend into a base-class pointer; a
 * failed open passes on that backend's status without trying the other one.
 */
#include "server/store/open_store.h"

#include "server/store/postgres_store.h"
#include "server/store/sqlite_store.h"

namespace server {

base::StatusOr<std::unique_ptr<Store>> OpenStore(const std::string& address) {
  if (IsPostgresUrl(address)) {
    auto store = PostgresStore::Open(address);
    if (!store.ok()) return store.status();
    return std::unique_ptr<Store>(std::move(store.value()));
  }
  auto store = SqliteStore::Open(address);
  if (!store.ok()) return store.status();
  return std::unique_ptr<Store>(std::move(store.value()));
}

}  // namespace server
