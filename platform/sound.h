// Clock and sound: delays and the bell, carried out by the front-end.
#pragma once

namespace platform {

void sound_bell();
void delay_ms(int milliseconds);
// Called after each pass of a screen effect; the window shows it with a short pause.
void effect_pass();

}  // namespace platform
