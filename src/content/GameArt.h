#pragma once
// The game's UI art, painted by code into the sprite atlas, so there are no
// image files to ship or lose: rounded buttons in several colours, panels, the driving controls (pedals,
// arrows, steering wheel, gear buttons) and the icons of the menus and the HUD. Icons are white with a soft
// shadow so that an Image colour can tint them; the coloured ones (coins, stars, hearts, locks, pedals) carry
// their own colours.
//
// Names: button_<c>, circle_<c> for c in green, blue, orange, red, yellow,
// purple, gray; panel, panel_dark, rounded_white, focus_ring, circle_white,
// glow, knob; pedal_gas, pedal_brake, arrow_left, arrow_right, arrow_guide, steering_wheel,
// gear_d_on, gear_d_off, gear_r_on, gear_r_off; icon_camera, icon_pause,
// icon_play, icon_restart, icon_home, icon_next, icon_lock, icon_coin,
// icon_star, icon_star_empty, icon_heart, icon_bus, icon_settings,
// icon_shadow_on, icon_shadow_off, icon_sound, icon_sound_off, icon_hand,
// icon_check, icon_close, icon_video, page_left, page_right, dot_on, dot_off.

namespace engine {
class SpriteAtlas;
}

namespace content {

class GameArt {
 public:
  // Hands every painter to engine::SpriteAtlas; GameContent calls it once.
  static void registerAll();

 private:
  static void buttons(engine::SpriteAtlas& atlas);
  static void panels(engine::SpriteAtlas& atlas);
  static void drivingControls(engine::SpriteAtlas& atlas);
  static void gearButtons(engine::SpriteAtlas& atlas);
  static void glyphs(engine::SpriteAtlas& atlas);
  static void colouredIcons(engine::SpriteAtlas& atlas);
};

}  // namespace content
