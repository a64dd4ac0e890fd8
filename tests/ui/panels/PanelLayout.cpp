/*
 * Supplies two XML documents as string views for the panel tests: a main window layout and a
 * translation. The layout has an effect list of 22 items and a tab control of four pages whose
 * slider and radio names end in the page's zero-based index. It also has a side-effect list of 12
 * items with its brightness text and slider, a two-item profile list, a version text and a restore
 * button. The translation maps a handful of English texts to Chinese in one context whose name is
 * empty.
 */
#include "PanelLayout.h"

namespace panel_layout {

// Pages differ in content: page 2 ("Still") holds only a brightness slider, and pages 0 and 3 add
// radio groups. Speed sliders run 0 to 2, brightness sliders 0 to 5 and the side slider 0 to 15.
const std::string_view kLayout = R"xml(<?xml version="1.0" encoding="utf-8"?>
<host size="720,360" title="Panels" trCtx="main">
	<combobox name="cbx_color_effect" pos="10,10,160,26"><item text="Effect 0"/><item text="Effect 1"/><item text="Effect 2"/><item text="Effect 3"/><item text="Effect 4"/><item text="Effect 5"/><item text="Effect 6"/><item text="Effect 7"/><item text="Effect 8"/><item text="Effect 9"/><item text="Effect 10"/><item text="Effect 11"/><item text="Effect 12"/><item text="Effect 13"/><item text="Effect 14"/><item text="Effect 15"/><item text="Effect 16"/><item text="Effect 17"/><item text="Effect 18"/><item text="Effect 19"/><item text="Effect 20"/><item text="Effect 21"/></combobox>
	<tabctrl name="tab_color_effect" pos="10,44,420,200" tabWidth="90" tabHeight="26">
		<page title="Direction">
			<sliderbar name="bar_general_speed_0" pos="10,10,200,24" min="0" max="2"/>
			<sliderbar name="bar_const_brightness_0" pos="10,40,200,24" min="0" max="5"/>
			<radio name="radio_direction_left_0" pos="10,70,90,24">Left</radio>
			<radio name="radio_direction_right_0" pos="110,70,90,24">Right</radio>
		</page>
		<page title="Speed">
			<sliderbar name="bar_general_speed_1" pos="10,10,200,24" min="0" max="2"/>
			<sliderbar name="bar_const_brightness_1" pos="10,40,200,24" min="0" max="5"/>
		</page>
		<page title="Still">
			<sliderbar name="bar_const_brightness_2" pos="10,40,200,24" min="0" max="5"/>
		</page>
		<page title="Origin">
			<sliderbar name="bar_general_speed_3" pos="10,10,200,24" min="0" max="2"/>
			<sliderbar name="bar_const_brightness_3" pos="10,40,200,24" min="0" max="5"/>
			<radio name="radio_loader_left_3" pos="10,70,90,24">Left</radio>
			<radio name="radio_loader_center_3" pos="110,70,90,24">Centre</radio>
			<radio name="radio_loader_right_3" pos="210,70,90,24">Right</radio>
		</page>
	</tabctrl>
	<combobox name="cbx_side_color_effect" pos="450,10,160,26"><item text="Side 0"/><item text="Side 1"/><item text="Side 2"/><item text="Side 3"/><item text="Side 4"/><item text="Side 5"/><item text="Side 6"/><item text="Side 7"/><item text="Side 8"/><item text="Side 9"/><item text="Side 10"/><item text="Side 11"/></combobox>
	<text name="text_side_brightness" pos="450,44,160,24"/>
	<sliderbar name="bar_side_brightness" pos="450,74,200,24" min="0" max="15"/>
	<combobox name="cbx_in_lv" pos="450,110,160,26"><item text="Profile 1"/><item text="Profile 2"/></combobox>
	<text name="version" pos="10,300,300,24">-</text>
	<button name="btn_restore_factory" pos="450,300,200,28">Restore factory settings</button>
</host>
)xml";

// The separator ": " has its own entry, mapped to a full-width colon.
const std::string_view kChinese = R"xml(<?xml version="1.0" encoding="utf-8"?>
<language name="cn">
	<context name="">
		<item src="Firmware" dst="固件"/>
		<item src=": " dst="："/>
		<item src="Early version" dst="早期版本"/>
		<item src="Speed" dst="速度"/>
		<item src="Brightness" dst="亮度"/>
	</context>
</language>
)xml";

}  // namespace panel_layout
