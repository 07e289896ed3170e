#pragma once

// What the UHF register image's owner asks of the UHF reader configuration
// window: load its controls from the image (loading the window first when it
// is not loaded), show it modeless and in front, and unload it (a version
// reply of another reader family, the start of the configuration program,
// program end).
class ZubSettingsView
{
public:
    virtual ~ZubSettingsView() = default;

    virtual void showKonfigurationsRegister() = 0;
    virtual void showAndRaise() = 0;
    virtual void unload() = 0;
};

// The image's view while no window is attached (headless runs, and the
// program before its main window exists): the image is still filled and sent
// by SET; this object only counts what reached the window's place.
class ZubSettingsNoWindow final : public ZubSettingsView
{
public:
    void showKonfigurationsRegister() override { ++m_imagesOffered; }
    void showAndRaise() override { ++m_imagesOffered; }
    void unload() override { ++m_unloads; }
    // How often an image would have been shown, and the window unloaded.
    int imagesOffered() const { return m_imagesOffered; }
    int unloads() const { return m_unloads; }

private:
    int m_imagesOffered = 0;
    int m_unloads = 0;
};
