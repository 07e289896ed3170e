#pragma once

// What the UHF register image's owner asks of the UHF reader configuration
// window: load its controls from the image, and show it modeless and in
// front.
class ZubSettingsView
{
public:
    virtual ~ZubSettingsView() = default;

    virtual void showKonfigurationsRegister() = 0;
    virtual void showAndRaise() = 0;
};

// The one stand-in for the UHF reader configuration window while the
// program has none: the image is still filled and sent by SET, and there is
// no window to load or raise. The README lists the window as not there yet;
// the window replaces this object through modZub::setView.
class ZubSettingsWindowNotBuilt final : public ZubSettingsView
{
public:
    void showKonfigurationsRegister() override { ++m_imagesOffered; }
    void showAndRaise() override { ++m_imagesOffered; }
    // How often an image would have been shown (for the program's trace and
    // its tests: the reply reached the window's place).
    int imagesOffered() const { return m_imagesOffered; }

private:
    int m_imagesOffered = 0;
};
