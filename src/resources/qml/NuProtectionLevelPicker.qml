import QtQuick
import QtQuick.Controls.Basic

// Picks a task's protection level, L0 to L5.
Item {
    id: root
    width: 360
    height: 96

    property int level: -1
    property int hovered: -1
    readonly property var names: [qsTr("Unclassified"), qsTr("Controlled Unclassified"), qsTr("Restricted"),
                                  qsTr("Confidential"), qsTr("Secret"), qsTr("Top Secret")]

    function onPresetValuesCompleted() {
        var value = Number(qtProtectionLevel);
        level = (qtProtectionLevel === "" || isNaN(value)) ? -1 : value;
    }

    function choose(n) {
        level = n;
        QtHandler.protectionLevelSelected(n);
        QtHandler.hide();
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 7
        color: "#f5f6f9"
        border.color: qtWindowGotFocus == "1" ? "#5a91e4" : "#8d96a9"

        Text {
            id: caption
            anchors { left: parent.left; top: parent.top; leftMargin: 12; topMargin: 8 }
            text: qsTr("Protection Level")
            font.pixelSize: 12
            font.bold: true
            color: "#00122c"
        }

        Row {
            id: buttons
            anchors { horizontalCenter: parent.horizontalCenter; top: caption.bottom; topMargin: 7 }
            spacing: 6
            Repeater {
                model: 6
                Rectangle {
                    objectName: "level" + index
                    width: 50
                    height: 28
                    radius: 5
                    color: index === root.level ? "#5a91e4" : (area.containsMouse ? "#dfe6f4" : "#ffffff")
                    border.color: "#a9b1c2"
                    Text {
                        anchors.centerIn: parent
                        text: "L" + index
                        font.pixelSize: 13
                        font.bold: index === root.level
                        color: index === root.level ? "white" : "#1d2430"
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: root.hovered = index
                        onExited: if (root.hovered === index) root.hovered = -1
                        onClicked: root.choose(index)
                    }
                }
            }
        }

        Text {
            anchors { horizontalCenter: parent.horizontalCenter; top: buttons.bottom; topMargin: 6 }
            readonly property int shown: root.hovered >= 0 ? root.hovered : root.level
            text: shown >= 0 && shown < 6 ? "L" + shown + ": " + root.names[shown] : ""
            font.pixelSize: 11
            color: "#3c4658"
        }
    }
}
