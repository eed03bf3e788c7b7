/*
 * Checks that the standard screen registry finds each of the six inventory screen names by lookup,
 * and pins the exact Italian refusal texts that the inventory and stock-out numberings show when
 * the document type or its counter for the current year is missing.
 */
#include <gtest/gtest.h>

#include "app/screens.h"
#include "inventory/document_menu.h"

// Every inventory screen is registered under its own name.
TEST(InventoryScreens, Registered) {
  const auto& registry = gw::app::StandardScreens();
  for (const char* name : {"morvi04", "MainDoc", "morvi01b", "morvi05", "morvi05er", "morvi06"})
    EXPECT_NE(registry.find(name), nullptr) << name;
}

// The refusals of taking a number, in the words of each menu.
TEST(NumberingMessagesTest, TextsOfTheTwoMenus) {
  using gw::inventory::kInventoryNumbering;
  using gw::inventory::kStockOutNumbering;
  EXPECT_EQ(kInventoryNumbering.missing_type,
            "Attenzione!   manca il tipo documento -INVENTARIO- Vedi tabella TIPODOC");
  EXPECT_EQ(kInventoryNumbering.missing_counter,
            "Attenzione!   La numerazione del tipo documento -INVENTARIO- non è stata impostata "
            "per l'anno corrente");
  // The stock-out texts leave the document type's name out, which is why a double space stands
  // before "non".
  EXPECT_EQ(kStockOutNumbering.missing_type,
            "Attenzione!   manca il tipo documento - Vedi tabella TIPODOC");
  EXPECT_EQ(kStockOutNumbering.missing_counter,
            "Attenzione!   La numerazione del tipo documento  non è stata impostata per l'anno "
            "corrente");
}
