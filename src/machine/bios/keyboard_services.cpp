#include "machine/bios/keyboard_services.h"

namespace machine {

void BiosKeyboard::install() {}
std::optional<std::uint16_t> BiosKeyboard::peek() const { return std::nullopt; }
void BiosKeyboard::on_keyboard_interrupt() {}
void BiosKeyboard::on_keyboard_service() {}

}  // namespace machine
