import QtQuick
import QtQuick.Controls.Basic

// Builds a task's repeat rule. The rule text is fixed-position:
// "d" NN; "w" NN x SMTWTFS flags; "m" NN x k x DD; "y" NN x k x MM x DD
// (NN interval, k 0 for a day of the month or 1 to 5 for the k-th weekday,
// DD day index from 00 or weekday index from 00 Sunday, MM month index from 00).
ThemedPanel {
    id: root
    width: 250
    height: 380

    // 0 never, 1 daily, 2 weekly, 3 monthly, 4 yearly
    property int unit: 0
    property int interval: 1
    property var weekdays: [false, false, false, false, false, false, false]
    property int ordinal: 0
    property int dayIndex: 0
    property int weekdayIndex: 1
    property int monthIndex: 0
    property bool applying: false

    readonly property var units: [qsTr("Never"), qsTr("Daily"), qsTr("Weekly"), qsTr("Monthly"), qsTr("Yearly")]
    readonly property var unitNames: ["", qsTr("days"), qsTr("weeks"), qsTr("months"), qsTr("years")]
    readonly property var dayNames: [qsTr("Sunday"), qsTr("Monday"), qsTr("Tuesday"), qsTr("Wednesday"),
                                     qsTr("Thursday"), qsTr("Friday"), qsTr("Saturday")]
    readonly property var ordinals: [qsTr("first"), qsTr("second"), qsTr("third"), qsTr("fourth"), qsTr("fifth")]

    function pad(n) { return (n < 10 ? "0" : "") + n; }
    function digits(text, from, count) {
        var n = parseInt(text.substr(from, count), 10);
        return isNaN(n) ? 0 : n;
    }

    function ruleText() {
        var n = pad(Math.max(1, Math.min(99, interval)));
        switch (unit) {
        case 1:
            return "d" + n;
        case 2: {
            var flags = "";
            for (var i = 0; i < 7; ++i)
                flags += weekdays[i] ? "1" : "0";
            return "w" + n + "-" + flags;
        }
        case 3:
            return "m" + n + "-" + ordinal + "-" + pad(ordinal === 0 ? dayIndex : weekdayIndex);
        case 4:
            return "y" + n + "-" + ordinal + "-" + pad(monthIndex) + "-" + pad(ordinal === 0 ? dayIndex : weekdayIndex);
        }
        return "0";
    }

    function readRule(text) {
        applying = true;
        text = (typeof text === "string") ? text : "";
        var letters = "dwmy";
        var u = text.length >= 3 ? letters.indexOf(text.charAt(0)) + 1 : 0;
        unit = u;
        interval = u > 0 ? Math.max(1, digits(text, 1, 2)) : 1;
        var flags = [false, false, false, false, false, false, false];
        if (u === 2)
            for (var i = 0; i < 7; ++i)
                flags[i] = text.charAt(4 + i) === "1";
        weekdays = flags;
        ordinal = (u === 3 || u === 4) ? Math.min(5, digits(text, 4, 1)) : 0;
        var index = u === 3 ? digits(text, 6, 2) : (u === 4 ? digits(text, 9, 2) : 0);
        dayIndex = ordinal === 0 ? Math.min(30, index) : 0;
        weekdayIndex = ordinal === 0 ? 1 : Math.min(6, index);
        monthIndex = u === 4 ? Math.min(11, digits(text, 6, 2)) : 0;
        applying = false;
    }

    function changed() {
        if (!applying)
            QtHandler.repeatStringUpdated(ruleText());
    }

    function onPresetValuesCompleted() {
        readRule(qtInputDTSRepeat);
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 7
        color: root.theme.window
        border.color: qtWindowGotFocus == "1" ? root.theme.highlight : root.hint

        Column {
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 6

            Text {
                objectName: "caption"
                text: qsTr("Repeat")
                font.pixelSize: 12
                font.bold: true
                color: root.theme.windowText
            }

            Column {
                width: parent.width
                spacing: 2
                Repeater {
                    model: root.units
                    Rectangle {
                        objectName: "unit" + index
                        width: parent.width
                        height: 21
                        radius: 4
                        color: root.unit === index ? root.theme.highlight
                             : (unitArea.containsMouse ? Qt.tint(root.theme.button, root.hover) : root.theme.button)
                        border.color: root.line
                        Text {
                            objectName: "unitCaption" + index
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            font.pixelSize: 12
                            color: root.unit === index ? root.theme.highlightedText : root.theme.buttonText
                        }
                        MouseArea {
                            id: unitArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                root.unit = index;
                                root.changed();
                            }
                        }
                    }
                }
            }

            Row {
                visible: root.unit > 0
                spacing: 6
                Text { objectName: "every"; text: qsTr("Every"); font.pixelSize: 12; color: root.theme.windowText; anchors.verticalCenter: parent.verticalCenter }
                SpinBox {
                    objectName: "interval"
                    width: 96
                    height: 26
                    from: 1
                    to: 99
                    value: root.interval
                    editable: false  // the picker never gets the keyboard
                    onValueModified: {
                        root.interval = value;
                        root.changed();
                    }
                }
                Text { objectName: "unitName"; text: root.unitNames[root.unit]; font.pixelSize: 12; color: root.theme.windowText; anchors.verticalCenter: parent.verticalCenter }
            }

            Row {
                visible: root.unit === 2
                spacing: 3
                Repeater {
                    model: 7
                    Rectangle {
                        objectName: "weekday" + index
                        width: 29
                        height: 26
                        radius: 4
                        color: root.weekdays[index] ? root.theme.highlight : root.theme.button
                        border.color: root.line
                        Text {
                            objectName: "weekdayCaption" + index
                            anchors.centerIn: parent
                            text: root.dayNames[index].substr(0, 2)
                            font.pixelSize: 11
                            color: root.weekdays[index] ? root.theme.highlightedText : root.theme.buttonText
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                var flags = root.weekdays.slice();
                                flags[index] = !flags[index];
                                root.weekdays = flags;
                                root.changed();
                            }
                        }
                    }
                }
            }

            ComboBox {
                objectName: "month"
                visible: root.unit === 4
                width: parent.width
                height: 26
                model: 12
                displayText: Qt.locale().standaloneMonthName(root.monthIndex)
                currentIndex: root.monthIndex
                delegate: ItemDelegate {
                    width: parent ? parent.width : 0
                    height: 22
                    text: Qt.locale().standaloneMonthName(index)
                }
                onActivated: (i) => { root.monthIndex = i; root.changed(); }
            }

            Column {
                visible: root.unit === 3 || root.unit === 4
                width: parent.width
                spacing: 4
                RadioButton {
                    objectName: "byDay"
                    height: 24
                    text: qsTr("On day")
                    checked: root.ordinal === 0
                    onClicked: { root.ordinal = 0; root.changed(); }
                }
                SpinBox {
                    objectName: "day"
                    enabled: root.ordinal === 0
                    x: 28
                    width: 96
                    height: 26
                    from: 1
                    to: 31
                    value: root.dayIndex + 1
                    editable: false  // the picker never gets the keyboard
                    onValueModified: { root.dayIndex = value - 1; root.changed(); }
                }
                RadioButton {
                    objectName: "byWeekday"
                    height: 24
                    text: qsTr("On the")
                    checked: root.ordinal > 0
                    onClicked: { if (root.ordinal === 0) root.ordinal = 1; root.changed(); }
                }
                Row {
                    x: 28
                    spacing: 4
                    enabled: root.ordinal > 0
                    ComboBox {
                        width: 84
                        height: 26
                        model: root.ordinals
                        currentIndex: Math.max(0, root.ordinal - 1)
                        onActivated: (i) => { root.ordinal = i + 1; root.changed(); }
                    }
                    ComboBox {
                        width: 100
                        height: 26
                        model: root.dayNames
                        currentIndex: root.weekdayIndex
                        onActivated: (i) => { root.weekdayIndex = i; root.changed(); }
                    }
                }
            }
        }

        Button {
            objectName: "done"
            text: qsTr("Done")
            height: 22
            font.pixelSize: 11
            anchors { right: parent.right; top: parent.top; margins: 7 }
            onClicked: QtHandler.hide()
        }
    }
}
