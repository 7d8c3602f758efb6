/*
 * Maps a product to its layer and passes slot release and inherited-state clean-up on to the
 * layers, skipping a layer that leaves the function unset.
 */
#include "db/as400/as400.h"
#include "db/odbc/layer.h"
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

namespace {
// A product added to layer() must be listed here too, or its release_slot and forget_inherited are
// not called.
constexpr Product every_product[] = {Product::odbc, Product::sqlserver, Product::oracle,
                                     Product::as400};
}  // namespace

// Asks the listed layers whatever the settings say, in the order of every_product.
void release_slot_in_products(Process& p, int igene) {
  for (Product product : every_product)
    if (const ProductLayer* l = layer(product); l && l->release_slot) l->release_slot(p, igene);
}

void forget_inherited_in_products(Process& p) {
  for (Product product : every_product)
    if (const ProductLayer* l = layer(product); l && l->forget_inherited) l->forget_inherited(p);
}

}  // namespace ketu
