import QtQuick
import QtQuick.Controls.Basic

// Picks a task's protection level, L0 to L5.
ThemedPanel {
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
        color: root.theme.window
        border.color: qtWindowGotFocus == "1" ? root.theme.highlight : root.hint

        Text {
            id: caption
            objectName: "caption"
            anchors { left: parent.left; top: parent.top; leftMargin: 12; topMargin: 8 }
            text: qsTr("Protection Level")
            font.pixelSize: 12
            font.bold: true
            color: root.theme.windowText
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
                    color: index === root.level ? root.theme.highlight
                         : (area.containsMouse ? Qt.tint(root.theme.button, root.hover) : root.theme.button)
                    border.color: root.line
                    Text {
                        objectName: "levelCaption" + index
                        anchors.centerIn: parent
                        text: "L" + index
                        font.pixelSize: 13
                        font.bold: index === root.level
                        color: index === root.level ? root.theme.highlightedText : root.theme.buttonText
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
            objectName: "levelName"
            anchors { horizontalCenter: parent.horizontalCenter; top: buttons.bottom; topMargin: 6 }
            readonly property int shown: root.hovered >= 0 ? root.hovered : root.level
            text: shown >= 0 && shown < 6 ? "L" + shown + ": " + root.names[shown] : ""
            font.pixelSize: 11
            color: root.theme.windowText
        }
    }
}
