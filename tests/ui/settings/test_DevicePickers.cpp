// The Input, Channel and Output pickers over the live device lists.

#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/DeviceChoices.h"
#include "app/ui/settings/InputSection.h"
#include "app/ui/settings/OutputBlock.h"
#include "tests/ui/settings/SettingsViewFixture.h"

namespace hushnow {
namespace {

// Builds the view but does not show it; most checks use isVisibleTo(view) so they work without a
// window on screen.
class DevicePickersTest : public SettingsViewTest {
public:
    void SetUp() override {
        SettingsViewTest::SetUp();
        build();
        input = view->inputSection();
        outputBlock = input->outputBlock();
    }

    // A USB microphone, a two-channel interface, and speakers with their monitor.
    void classroom() {
        // The third source names "speakers" as an extra argument and is titled "Monitor of
        // Speakers" in the pickers; "usb.mic" and "speakers" are the server defaults.
        serverLists({test::source(1, "usb.mic", "USB Mic", 1), test::source(2, "scarlett.in", "Scarlett 2i2", 2),
                     test::source(3, "speakers.monitor", "Speakers (monitor)", 2, "speakers"),
                     test::sink(4, "speakers", "Speakers", 2)},
                    "usb.mic", "speakers");
    }

    InputSection* input = nullptr;
    OutputBlock* outputBlock = nullptr;
};

// Before any listing arrives, the input picker holds only "System default" and the server line is
// shown. After the listing, titles read name, two spaces, then "(n ch)", and the output picker
// holds the sinks only.
TEST_F(DevicePickersTest, PickersListTheRealInputsFirstThenTheMonitorsAndTheOutputs) {
    // Before the server answers: only the fixed entries, and the view says it is asking.
    EXPECT_EQ(titles(input->inputPicker()), QStringList{"System default"});
    EXPECT_TRUE(input->serverError()->isVisibleTo(view.get()));

    classroom();
    const QStringList inputs = titles(input->inputPicker());
    ASSERT_EQ(inputs.size(), 4);
    EXPECT_EQ(inputs[0], "System default");
    EXPECT_EQ(inputs[1], "USB Mic  (1 ch)");
    EXPECT_EQ(inputs[2], "Scarlett 2i2  (2 ch)");
    EXPECT_EQ(inputs[3], "Monitor of Speakers  (2 ch)");
    EXPECT_EQ(titles(outputBlock->picker()), (QStringList{"None, measure only", "System default", "Speakers  (2 ch)"}));
    EXPECT_FALSE(input->serverError()->isVisibleTo(view.get()));

    // Choosing writes the uid; "System default" stores none.
    choose(input->inputPicker(), 2);
    EXPECT_EQ(settings->inputDeviceUID(), "scarlett.in");
    choose(input->inputPicker(), 0);
    EXPECT_EQ(settings->inputDeviceUID(), std::nullopt);
}

TEST_F(DevicePickersTest, DevicesComeAndGoWhileTheViewIsOpen) {
    classroom();
    show();
    // Each listing replaces the whole list: sources that are missing vanish and new ones appear;
    // the sink never shows in the input picker.
    serverLists({test::source(1, "usb.mic", "USB Mic", 1), test::sink(4, "speakers", "Speakers", 2)});
    EXPECT_EQ(titles(input->inputPicker()), (QStringList{"System default", "USB Mic  (1 ch)"}));
    serverLists({test::source(1, "usb.mic", "USB Mic", 1), test::source(9, "yeti", "Yeti", 2),
                 test::sink(4, "speakers", "Speakers", 2)});
    EXPECT_EQ(titles(input->inputPicker()), (QStringList{"System default", "USB Mic  (1 ch)", "Yeti  (2 ch)"}));
}

TEST_F(DevicePickersTest, AStoredDeviceThatIsNotConnectedKeepsAPlaceholderAndIsNeverOverwritten) {
    classroom();
    choose(input->inputPicker(), 1);
    ASSERT_EQ(settings->inputDeviceUID(), "usb.mic");
    // Pass-through is turned on so that the output picker shows the stored device rather than
    // "None, measure only".
    settings->setOutputDeviceUID(QStringLiteral("speakers"));
    settings->setProcessAudio(true);

    // Both unplugged.
    serverLists({test::source(2, "scarlett.in", "Scarlett 2i2", 2)});
    // A missing stored input gets a "(not connected)" entry after the connected ones and stays
    // selected; neither stored uid is changed.
    EXPECT_EQ(titles(input->inputPicker()),
              (QStringList{"System default", "Scarlett 2i2  (2 ch)", "USB Mic (not connected)"}));
    EXPECT_EQ(input->inputPicker()->currentText(), "USB Mic (not connected)");
    EXPECT_EQ(outputBlock->picker()->currentText(), "Speakers (not connected)");
    EXPECT_EQ(settings->inputDeviceUID(), "usb.mic");
    EXPECT_EQ(settings->outputDeviceUID(), "speakers");

    // A device never seen in this run shows its id.
    settings->setInputDeviceUID(QStringLiteral("alsa_input.old-mic"));
    EXPECT_EQ(input->inputPicker()->currentText(), "alsa_input.old-mic (not connected)");

    // The server going away leaves the stored choices alone too, and says why.
    watcher.handlers.failed("Connection refused");
    EXPECT_EQ(settings->inputDeviceUID(), "alsa_input.old-mic");
    EXPECT_EQ(input->serverError()->text(),
              "No sound server answers: Connection refused. The lists fill as soon as one does.");
    EXPECT_TRUE(input->serverError()->isVisibleTo(view.get()));

    // Plugged back in: the real entry returns, selected.
    settings->setInputDeviceUID(QStringLiteral("usb.mic"));
    // With the uid set back before the listing, the live entry is selected and every placeholder
    // is gone.
    classroom();
    EXPECT_EQ(input->inputPicker()->currentText(), "USB Mic  (1 ch)");
    EXPECT_EQ(titles(input->inputPicker()).filter("not connected"), QStringList{});
    EXPECT_FALSE(input->serverError()->isVisibleTo(view.get()));
}

// With "System default" and the monitor stopped, the count is 0 and the channel row stays hidden.
TEST_F(DevicePickersTest, TheChannelPickerFollowsTheChannelCount) {
    classroom();
    // System default with the monitor stopped: count 0.
    EXPECT_EQ(input->channelCount(), 0);
    EXPECT_FALSE(input->channelRow()->isVisibleTo(view.get()));

    choose(input->inputPicker(), 2);  // the two-channel interface, monitor still stopped
    EXPECT_EQ(input->channelCount(), 2);
    EXPECT_TRUE(input->channelRow()->isVisibleTo(view.get()));
    EXPECT_EQ(titles(input->channelPicker()), (QStringList{"All channels summed", "Channel 1", "Channel 2"}));
    EXPECT_EQ(input->channelNote()->text(),
              "This interface reports 2 inputs. Summing them all buries one room mic under the silent channels, so "
              "pick the channel the microphone is plugged into.");
    // Index 2 is "Channel 2" and stores 1, so the stored channel counts from zero behind the "All
    // channels summed" entry.
    choose(input->channelPicker(), 2);
    EXPECT_EQ(settings->inputChannel(), 1);

    choose(input->inputPicker(), 1);  // one channel
    EXPECT_FALSE(input->channelRow()->isVisibleTo(view.get()));

    // A running engine with more channels than the list says wins.
    engine.format = {48000, 4};
    monitor->start();
    EXPECT_EQ(input->channelCount(), 4);
    EXPECT_TRUE(input->channelRow()->isVisibleTo(view.get()));
    EXPECT_EQ(input->channelPicker()->count(), 5);
}

// Index 0 turns pass-through off but keeps the stored device; index 1 turns it on and clears the
// uid; index 2 turns it on with that device.
TEST_F(DevicePickersTest, TheOutputPickerSwitchesPassThroughAndKeepsTheLastOutput) {
    classroom();
    QComboBox* picker = outputBlock->picker();
    EXPECT_EQ(picker->currentText(), "None, measure only");
    EXPECT_TRUE(outputBlock->offText()->isVisibleTo(view.get()));
    EXPECT_FALSE(outputBlock->latencyText()->isVisibleTo(view.get()));

    choose(picker, 2);
    EXPECT_TRUE(settings->processAudio());
    EXPECT_EQ(settings->outputDeviceUID(), "speakers");
    EXPECT_FALSE(outputBlock->offText()->isVisibleTo(view.get()));
    EXPECT_TRUE(outputBlock->latencyText()->isVisibleTo(view.get()));
    EXPECT_TRUE(outputBlock->loopText()->isVisibleTo(view.get()));

    choose(picker, 0);
    EXPECT_FALSE(settings->processAudio());
    EXPECT_EQ(settings->outputDeviceUID(), "speakers");  // kept for next time

    choose(picker, 1);
    EXPECT_TRUE(settings->processAudio());
    EXPECT_EQ(settings->outputDeviceUID(), std::nullopt);
    EXPECT_EQ(picker->currentText(), "System default");
}

// The recorder is connected after the uid is set, so it sees only the picker's changes: exactly
// one processAudioChanged, arriving with the uid already cleared.
TEST_F(DevicePickersTest, ChoosingAnOutputRestartsPassThroughOnceOnTheNewDevice) {
    classroom();
    std::vector<std::pair<bool, std::optional<QString>>> seen;
    const auto record = [&] { seen.emplace_back(settings->processAudio(), settings->outputDeviceUID()); };
    settings->setOutputDeviceUID(QStringLiteral("speakers"));
    QObject::connect(settings.get(), &Settings::processAudioChanged, record);
    // Turning pass-through on over "System default": the device is already
    // forgotten when pass-through starts.
    choose(outputBlock->picker(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<bool, std::optional<QString>>{true, std::nullopt}));
}

// 170.6 ms rounds to 171 in the line. With pass-through on but nothing played yet, the line shows
// 0 ms and 0 frames, and the dropout line stays hidden.
TEST_F(DevicePickersTest, TheStatusLinesShowLatencyAndDropouts) {
    EXPECT_EQ(OutputBlock::latencyLine(170.6, 512),
              "Audio passes through the compressor and out. 171 ms of added latency, 512 frame buffer.");
    EXPECT_EQ(OutputBlock::dropoutLine(3),
              "3 dropouts since starting. A large buffer on either device is the usual cause; try a lower latency "
              "for it in your sound server's settings.");
    settings->setProcessAudio(true);
    // An empty ring: nothing added yet, no dropouts.
    EXPECT_EQ(outputBlock->latencyText()->text(),
              "Audio passes through the compressor and out. 0 ms of added latency, 0 frame buffer.");
    EXPECT_FALSE(outputBlock->dropoutText()->isVisibleTo(view.get()));
}

TEST_F(DevicePickersTest, AFailedOutputIsSaidInTheOutputLineUntilItPlaysAgain) {
    settings->setProcessAudio(true);
    output->setPassingThrough(true);
    // The fake engine holds the failure callback it received when pass-through started; the assert
    // keeps the next call from hitting an empty function.
    ASSERT_TRUE(playback.failure);
    playback.failure("the device went away");
    EXPECT_TRUE(outputBlock->problemText()->isVisibleTo(view.get()));
    EXPECT_TRUE(outputBlock->problemText()->text().contains(QStringLiteral("the device went away")));

    // Stopping pass-through hides the problem line.
    output->setPassingThrough(false);
    EXPECT_FALSE(outputBlock->problemText()->isVisibleTo(view.get()));
}

// The warning needs pass-through on and the chosen input to be the monitor of the chosen output.
TEST_F(DevicePickersTest, ListeningToTheMonitorOfTheChosenOutputWarnsOfFeedback) {
    classroom();
    settings->setInputDeviceUID(QStringLiteral("speakers.monitor"));
    settings->setOutputDeviceUID(QStringLiteral("speakers"));
    EXPECT_FALSE(outputBlock->feedbackText()->isVisibleTo(view.get()));  // pass-through off
    settings->setProcessAudio(true);
    EXPECT_TRUE(outputBlock->feedbackText()->isVisibleTo(view.get()));
    EXPECT_EQ(outputBlock->feedbackText()->colorRole(), ThemeColor::orange);

    // "System default" output is the server's default sink: still a loop.
    settings->setOutputDeviceUID(std::nullopt);
    // A cleared output uid stands for the server's default sink, which classroom lists as
    // "speakers", so the loop still counts.
    EXPECT_TRUE(outputBlock->feedbackText()->isVisibleTo(view.get()));

    settings->setInputDeviceUID(QStringLiteral("usb.mic"));
    EXPECT_FALSE(outputBlock->feedbackText()->isVisibleTo(view.get()));
}

// With pass-through off the value is empty whatever device is stored; with it on, a missing uid
// gives "default".
TEST(DeviceChoices, OutputValueFollowsPassThroughAndTheStoredDevice) {
    EXPECT_EQ(DeviceChoices::outputValue(false, QStringLiteral("speakers")), "");
    EXPECT_EQ(DeviceChoices::outputValue(true, std::nullopt), "default");
    EXPECT_EQ(DeviceChoices::outputValue(true, QStringLiteral("speakers")), "speakers");
}

}  // namespace
}  // namespace hushnow
