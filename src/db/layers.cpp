/*
 * Maps each product to the address of its layer's function table; Product::none and a value
 * outside the enum give null, which callers must test for.
 */
#include "as400/as400.h"
#include "db/odbc/odbc.h"
#include "db/oracle/oracle.h"
#include "db/product.h"
#include "db/sqlserver/sqlserver.h"

namespace ketu {

const ProductLayer* layer(Product product) {
  switch (product) {
    case Product::odbc:
      return &odbc_layer;
    case Product::sqlserver:
      return &sqlserver_layer;
    case Product::as400:
      return &as400_layer;
    case Product::oracle:
      return &oracle_layer;
    case Product::none:
      return nullptr;
  }
  return nullptr;
}

}  // namespace ketu
