import QtQuick
import QtQuick.Controls.Basic

// The alert window: a title and a message on a card that the user drags around.
ThemedPanel {
    id: root
    width: 300
    height: 140

    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => QtHandler.startMoveTrigger(mouse.x, mouse.y)
        onPositionChanged: (mouse) => QtHandler.moveTrigger(mouse.x, mouse.y)
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 2
        radius: 9
        color: root.theme.window
        border.color: root.hint
        border.width: 1

        Text {
            id: title
            objectName: "alertTitle"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            text: qtAlertTitle
            font.pixelSize: 15
            font.bold: true
            color: root.theme.windowText
            elide: Text.ElideRight
        }

        Text {
            id: message
            objectName: "alertMessage"
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: okButton.top; margins: 12 }
            text: qtAlertMessage
            font.pixelSize: 13
            color: root.theme.windowText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        Button {
            id: okButton
            objectName: "alertOk"
            text: qsTr("OK")
            anchors { right: parent.right; bottom: parent.bottom; margins: 10 }
            onClicked: QtWindow.hide()
        }
    }
}
