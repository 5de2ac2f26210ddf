#!/usr/bin/env python3
"""Writes the files of DefaultData/: the default profiles of the four device kinds, the built-in
light mode names, the language list, the default music styles, the default colour collection and
the mouse's default gun files.

Run it from anywhere: tools/defaultdata/make_default_data.py. The files are written with sorted
member names and three-space indentation, as the program's own writer orders them.
"""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "DefaultData"

ACCENT = (0, 153, 255)  # the program's accent colour, 0xFF0099FF

# Factory key codes of the keyboard's 170 key positions (kind << 16 | data << 8 | data); positions
# 126-169 have no key of their own.
KEYBOARD_DEFAULT_CODES = [
    0x200029, 0x20003A, 0x20003B, 0x20003C, 0x20003D, 0x20003E, 0x20003F, 0x200040, 0x200041,
    0x200042, 0x200043, 0x200044, 0x200045, 0x200046, 0x200047, 0x200048, 0xA01B00, 0xA02400,
    0x200000, 0x200000, 0x200000, 0x200035, 0x20001E, 0x20001F, 0x200020, 0x200021, 0x200022,
    0x200023, 0x200024, 0x200025, 0x200026, 0x200027, 0x20002D, 0x20002E, 0x20002A, 0x200049,
    0x20004A, 0x20004B, 0x200053, 0x200054, 0x200055, 0x200056, 0x20002B, 0x200014, 0x20001A,
    0x200008, 0x200015, 0x200017, 0x20001C, 0x200018, 0x20000C, 0x200012, 0x200013, 0x20002F,
    0x200030, 0x200031, 0x20004C, 0x20004D, 0x20004E, 0x20005F, 0x200060, 0x200061, 0x200032,
    0x200039, 0x200004, 0x200016, 0x200007, 0x200009, 0x20000A, 0x20000B, 0x20000D, 0x20000E,
    0x20000F, 0x200033, 0x200034, 0x200028, 0x20005C, 0x20005D, 0x20005E, 0x20008A, 0x20008B,
    0x200090, 0x200091, 0x200088, 0x200200, 0x20001D, 0x20001B, 0x200006, 0x200019, 0x200005,
    0x200011, 0x200010, 0x200036, 0x200037, 0x200038, 0x202000, 0x200052, 0x200059, 0x20005A,
    0x20005B, 0x200087, 0x200089, 0x200064, 0x200085, 0x200000, 0x200100, 0x200800, 0x200400,
    0x20002C, 0x204000, 0xA00100, 0x200065, 0x201000, 0x200050, 0x200051, 0x20004F, 0x200062,
    0x200063, 0x200058, 0x200057, 0xD0A201, 0xD0A202, 0xD0A203, 0xD0A204, 0xD0A205, 0x208000,
] + [0x200000] * 44

# Factory codes of the mouse's 11 buttons: left, right, middle, forward, back, DPI up, DPI down,
# DPI cycle, GM, M8, fire.
MOUSE_DEFAULT_CODES = [0x100100, 0x100200, 0x100400, 0x101000, 0x100800, 0x130100, 0x130200,
                       0x130300, 0xA01B00, 0x169001, 0x147802]

KEYBOARD_LIGHTS = 170
MOUSE_LIGHTS = 15
MOUSEPAD_LIGHTS = 15
HEADSET_LIGHTS = 13

# Built-in lighting modes per device slot: (language key of the name, offered on the lighting page).
# The position is the mode number; the device uses the same number ("value").
KEYBOARD_MODES = [
    ("light_mode_none", False), ("light_mode_wave", True), ("light_mode_breathing_wave", True),
    ("light_mode_snake", True), ("light_mode_spectrum", True), ("light_mode_breathing", True),
    ("light_mode_static", True), ("light_mode_reactive", True), ("light_mode_ripple", True),
    ("light_mode_reactive_wave", True), ("light_mode_rain", True), ("light_mode_row_spectrum", True),
    ("light_mode_row_wave", True), ("light_mode_cross_lines", True), ("light_mode_row_lines", True),
    ("light_mode_twinkle", True), ("light_mode_wave_run", True), ("light_mode_colour_steps", True),
    ("light_mode_radial_wave", True), ("light_mode_off", True), ("light_mode_custom", True),
    ("light_mode_ripple_run", True), ("light_mode_twinkle_order", True), ("light_mode_blink", True),
    ("light_mode_pattern", True), ("light_mode_reactive_cross", True),
    ("light_mode_breathing_four", True), ("light_mode_blink_four", True), ("light_mode_none", False),
    ("light_mode_music", True), ("light_mode_music_colour", True),
]
MOUSE_MODES = [
    ("light_mode_wave", True), ("light_mode_spectrum", True), ("light_mode_breathing", True),
    ("light_mode_static", True), ("light_mode_blink", True), ("light_mode_ring_flow", True),
    ("light_mode_reactive_flash", True), ("light_mode_breathing_four", True),
    ("light_mode_blink_four", True), ("light_mode_ring_wave", True), ("light_mode_off", True),
    ("light_mode_music", True),
]
# Mouse pad and headset: mode 5 plays a custom effect file, offered only through the custom modes.
PAD_HEADSET_MODES = [
    ("light_mode_flow", True), ("light_mode_spectrum", True), ("light_mode_breathing", True),
    ("light_mode_static", True), ("light_mode_blink", True), ("light_mode_custom_effect", False),
    ("light_mode_reactive_run", True), ("light_mode_reactive_pairs", True), ("light_mode_off", True),
]
AREAS = [
    ["light_area_all"],
    ["light_area_all", "light_area_logo", "light_area_wheel", "light_area_side"],
    ["light_area_all", "light_area_edge"],
    ["light_area_all", "light_area_left_cup", "light_area_right_cup"],
]

# Equaliser presets 1-12 (bands 0-9); row 0 is never used.
EQ_PRESETS = [
    [0] * 10,
    [7, 11, 2, -3, -1, 4, 9, 12, 9, 5],
    [7, 11, 6, -3, -11, -1, 6, 13, 6, 13],
    [10, 4, 0, -3, -4, -3, -2, -1, 0, 0],
    [2, 1, -2, -3, -5, -7, 0, 4, 9, 8],
    [0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
    [7, 14, -13, -6, -1, 8, 13, 7, 2, 6],
    [14, 10, 4, 0, -4, -3, -1, 1, 2, 3],
    [2, 1, -2, -3, -5, -1, 7, 11, 15, 13],
    [8, 2, -4, -8, 1, 3, 8, 11, 14, 16],
    [-3, 4, 10, 0, -11, 3, 9, 13, 6, 0],
    [18, 14, 8, 2, -3, -6, -1, 2, 5, 6],
    [2, 1, -2, -4, -8, 4, 12, 16, 18, 15],
]


def light_info(mode, brightness, speed):
    r, g, b = ACCENT
    return {"SelectItem": mode, "Light": brightness, "Speed": speed, "Fx": 0, "MultiColor": 1,
            "Red": r, "Green": g, "Blue": b, "ZZCCLedMode": 0, "CustomGroup": 0, "OldLedmode": mode}


def audio_light_info():
    r, g, b = ACCENT
    return {"AudioMode": 0, "BkColorR": 0, "BkColorG": 0, "BkColorB": 0,
            "FgColorR": r, "FgColorG": g, "FgColorB": b, "7ColorFlags": 1, "ColorTypeFlags": 1}


def key_list(codes):
    return [{"Assignment": c, "DefaultAssignment": c} for c in codes]


def neutral_light_list(count):
    # Mode register 9: the entry leaves its light to the device's lighting mode.
    r, g, b = ACCENT
    return [{"LEDREGMode": 9, "LEDBrightness": 4, "LEDSpeed": 2, "LEDDirection": 0, "LEDMultiColor": 1,
             "red": r, "green": g, "blue": b} for _ in range(count)]


def keyboard_profile():
    return {"Device": [{
        "LightInfo": light_info(1, 9, 2),
        "AudioLightInfo": audio_light_info(),
        "KeyList": key_list(KEYBOARD_DEFAULT_CODES),
        "SystemStages": {"Repeat": 31, "RepeatDelay": 1, "Key6Flag": 0, "PollingRate": 3, "WFlag": 0,
                         "WinFlag": 0},
        "CustomLightMode": {
            "CustomLightModeGroupIndex": 0,
            "LightColorInfo": [[{"Red": 255, "Green": 255, "Blue": 255, "Alpha": 255}] * KEYBOARD_LIGHTS],
        },
    }]}


def mouse_profile():
    # DPI values are slider steps; at 50 dpi per step from 50 dpi (the mouse's information block)
    # they are 400, 800, 1200, 1600 and 2400 dpi, all on the linear part of the two-range sensor
    # scale (up to 48 steps).
    stages = [(7, (255, 0, 0)), (15, (0, 0, 255)), (23, (0, 255, 0)), (31, (255, 255, 0)), (47, (255, 0, 255))]
    return {"Device": [{
        "LightInfo": light_info(0, 4, 2),
        "AudioLightInfo": audio_light_info(),
        "KeyList": key_list(MOUSE_DEFAULT_CODES),
        "DPIStages": {"StageActive": 1, "StageDPIs": [
            {"StageActive": 1, "StageXY": 0, "StageDPIX": steps, "StageDPIY": steps,
             "StageColorR": r, "StageColorG": g, "StageColorB": b} for steps, (r, g, b) in stages]},
        "SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1, "ScorllPage": 0,
                         "WheelScorlllinse": 3},
        "ReportStages": {"StageActive": 3},
        "CorrectInfo": [
            {"CorrectName": "Light", "CorrectPixThresh": 2, "CorrectMinSq": 4, "CorrectSelect": 0},
            {"CorrectName": "Medium", "CorrectPixThresh": 4, "CorrectMinSq": 9, "CorrectSelect": 0},
            {"CorrectName": "Strong", "CorrectPixThresh": 6, "CorrectMinSq": 16, "CorrectSelect": 0},
        ],
    }]}


def mousepad_profile():
    return {"Device": [{
        "LightInfo": light_info(0, 4, 2),
        "AudioLightInfo": audio_light_info(),
        "LightList": neutral_light_list(MOUSEPAD_LIGHTS),
    }]}


def headset_profile():
    return {"Device": [{
        "LightInfo": light_info(0, 4, 2),
        "AudioLightInfo": audio_light_info(),
        "LightList": neutral_light_list(HEADSET_LIGHTS),
        "SystemSetStages": {"MagicEnable": 0, "MagicType": 1, "EqType": 5, "CustomEqSeletIndex": 0,
                            "MicInSelect": 1, "MicInValue": 80, "MicMoniterSelect": 0, "MicMoniterValue": 50},
        "EQHzValueInfo": [[{"value": v} for v in row] for row in EQ_PRESETS],
    }]}


def default_light():
    def modes(table):
        return [{"LightName": name, "visible": visible, "value": i} for i, (name, visible) in enumerate(table)]
    return {
        "DefaultLightName": [modes(KEYBOARD_MODES), modes(MOUSE_MODES), modes(PAD_HEADSET_MODES),
                             modes(PAD_HEADSET_MODES)],
        "AreaLightName": [[{"LightName": name} for name in areas] for areas in AREAS],
    }


def language_config():
    return {"Language": [
        {"Language_ID": 2052, "Language_name": "cn", "Language_file": "lan_cn.xml", "Language_text": "简体中文"},
        {"Language_ID": 1033, "Language_name": "en", "Language_file": "lan_en.xml", "Language_text": "English"},
    ]}


def audio_file():
    names = ["第一组", "第二组", "第三组", "第四组"]
    colours = [(9, 0, 0), (0, 9, 0), (0, 0, 9), (9, 9, 9)]  # the style sliders run 0-9
    info = {"nAudioStyle": 0}
    for i, (name, (r, g, b)) in enumerate(zip(names, colours)):
        info["nStyleName%d" % (i + 1)] = name
        info["nStyleR%d" % i], info["nStyleG%d" % i], info["nStyleB%d" % i] = r, g, b
    return {"Device": {"AudioLightInfo": info}}


def colour_collection():
    swatches = ["FFFF0000", "FFFF8000", "FFFFFF00", "FF80FF00", "FF00FF00", "FF00FF80", "FF00FFFF",
                "FF0080FF", "FF0000FF", "FF8000FF", "FFFF00FF", "FFFF0080", "FFFFFFFF", "FFC0C0C0",
                "FF808080", "FF0099FF", "FFFF6600", "FF66FF66", "FF9966FF", "FFFFCC00"]
    return {"coloroptioninfo": {
        "palletDialogcoloroption": [{"color": c} for c in swatches],
        "palletDialogcoloroption_selectitem": 4,
        "palletDialogcollectcoloroption": [{"color": "FF000000", "UserData": "0"} for _ in range(10)],
        "palletDialogcollectcoloroption_selectitem": 0,
    }}


def gun(pause, pull, drift):
    """30 bullets, each: press and release the left button, then move by (x, y) and wait."""
    events = []
    for b in range(30):
        x = drift(b)
        y = pull(b)
        x_dir = "down" if x < 0 else "up"  # horizontal: "down" moves left, "up" right
        y_dir = "up"                       # vertical: "up" moves the pointer down against recoil
        events += [
            {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
            {"Action": "up", "Button": 1, "Delay": 0, "Type": 1},
            {"Action": x_dir, "Button": abs(x), "Delay": 5, "Type": 4},
            {"Action": y_dir, "Button": y, "Delay": pause, "Type": 5},
            {"Action": x_dir, "Button": 0, "Delay": 0, "Type": 4},
            {"Action": y_dir, "Button": 0, "Delay": 0, "Type": 5},
        ]
    return {"Events": events}


GUNS = [
    # rifle: a pull that grows over the first ten shots, a small sway
    gun(90, lambda b: min(2 + b // 2, 7), lambda b: [0, 1, 0, -1][b % 4]),
    # sub-machine gun: fast and light
    gun(60, lambda b: min(1 + b // 5, 3), lambda b: [0, 1, 0, -1, 0, 0][b % 6]),
    # machine gun: steady pull drifting right
    gun(80, lambda b: 4 if b < 10 else 5, lambda b: 1 if b % 3 == 0 else 0),
    # marksman rifle: slow, strong, straight
    gun(150, lambda b: 6, lambda b: 0),
]


def write(name, document):
    text = json.dumps(document, indent=3, sort_keys=True, ensure_ascii=False, separators=(",", " : "))
    (OUT / name).write_text(text + "\n", encoding="utf-8")


def main():
    OUT.mkdir(exist_ok=True)
    write("keyboard.Json", keyboard_profile())
    write("mouse.Json", mouse_profile())
    write("MousePad.Json", mousepad_profile())
    write("HD.Json", headset_profile())
    write("default_light.json", default_light())
    write("Language.config", language_config())
    write("AudioFile.json", audio_file())
    write("color_option_info.config", colour_collection())
    for n, document in enumerate(GUNS):
        write("ShootData_%d.Shoot" % n, document)


if __name__ == "__main__":
    main()
