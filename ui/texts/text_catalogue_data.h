// The catalogue rows that the build generates from text_catalogue.tsv; read through text_catalogue.h.
#pragma once

#include "ui/texts/text_key.h"

namespace kelvora {

struct CatalogueRow {
  const char* key;  // ASCII
  const char* af;   // UTF-8
  const char* en;   // UTF-8
};

// Indexed by TextKey.
extern const CatalogueRow kCatalogueRows[kTextKeyCount];

}  // namespace kelvora
