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

// Stands in while the program has no UHF reader configuration window: the
// image is filled, nothing is shown.
class NoZubSettingsView final : public ZubSettingsView
{
public:
    void showKonfigurationsRegister() override {}
    void showAndRaise() override {}
};
