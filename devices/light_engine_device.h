// CLightEngineDevice: a device whose light colours the program computes with a LightEngine of its
// own (the headset and the mouse pad). It keeps the lighting in the device's profile: the light
// state comes from the profile's "LightInfo", the engine's light list from its "LightList" and its
// effect list from the light configuration file. The lighting page stores a change in the profile,
// saves it, renders it and writes the device's settings on the job queue.
//
// The light thread runs one engine pass per tick of the 64 Hz light clock and copies the colours
// into the light colours the picture and the frames show. While the synchronised lighting drives
// the lights the engine stands still. A device class whose device shows the streamed colours keeps
// the thread running while its picture is hidden (RunsUnseen) and sends them after each pass
// (AfterLightPass), off the UI thread.
#pragma once

#include "devices/corvane_usb_device.h"
#include "devices/light_engine.h"
#include "profiles/basic_profiledata.h"

namespace orvid {

class CLightEngineDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    // Brightness levels 0-9 (the brightness table), speeds 0-4, on the lighting page.
    static constexpr int kBrightnessMax = 9;
    static constexpr int kSpeedMax = 4;

    CLightEngineDevice(LightEngineKind kind, int lightCount, QWidget* parent = nullptr);

    bool HasOwnLighting() const override { return true; }

    // The profile whose "LightInfo", "LightList" and light configuration the lighting uses.
    virtual CBasicProfiledata& LightProfile() = 0;

    // Light state from the profile's "LightInfo", the light list and the effect list reset.
    void ApplyProfileLight() override;
    // The light state, and the engine renders it from the next pass on.
    void SetLightState(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
    // The profile's paths: the selected profile of the device folder's list and the light
    // configuration file.
    void SetProfilePaths() override;
    int LoadProfile() override;
    QString GetProfileName() override;
    void SaveProfile() override;
    void ReloadProfile() override;
    void ApplyProfileToPage() override;

    // The lighting page's store: the record into the light state and the profile (saved), the
    // engine reset from it, the settings written on the job queue (WriteSettings for profile 0).
    // `leavesSync`: the device leaves synchronised lighting first. UI thread.
    void StoreLight(const LightInfo& light, bool leavesSync);
    // The light record as the page shows it.
    LightInfo LightRecord() const;

    const LightEngine& Engine() const { return m_engine; }

protected:
    // Binds the page's "LightControlItem" with the store path above.
    void BindEngineLightPage(int pageKind);
    // The engine state of a light state (mode and speed as the device holds them).
    static LightEngineState EngineStateOf(const DeviceLightState& s);

    void RunLightThread(platform::Event& stop) override;
    // After each pass of the light thread (on it), also while synchronised. The base does nothing.
    virtual void AfterLightPass() {}
    // True when the light thread keeps running while nobody looks at the picture.
    virtual bool RunsUnseen() const { return false; }

    LightEngine m_engine;
};

} // namespace orvid
