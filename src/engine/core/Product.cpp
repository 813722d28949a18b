/*
 * Keeps one process-wide product that SetProduct overwrites in place, so references already handed
 * out by CurrentProduct see the new values.
 */
#include "engine/core/Product.h"

#include <cassert>
#include <utility>

namespace engine {
namespace {

Product& Named() {
    static Product product;
    return product;
}

}  // namespace

void SetProduct(Product product) {
    assert(!product.title.empty() && !product.command.empty() && !product.organisation.empty() &&
           !product.application.empty());
    Named() = std::move(product);
}

const Product& CurrentProduct() {
    // Testing one field is enough, since SetProduct asserts that all four are filled.
    assert(!Named().command.empty() && "the program named no product (engine::SetProduct)");
    return Named();
}

}  // namespace engine
