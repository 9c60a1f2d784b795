// Opens the store a --db value names: a postgresql:// (or postgres://) address is PostgreSQL,
// anything else a SQLite file path.
#pragma once

#include <memory>
#include <string>

#include "server/store/store.h"

namespace server {

base::StatusOr<std::unique_ptr<Store>> OpenStore(const std::string& address);

}  // namespace server
