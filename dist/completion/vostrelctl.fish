# fish completion for vostrelctl: commands, each command's options, the companion's actions, wait's fields
# (the password is never compared, so it is not offered) and, after FIELD=, the labels of a value set.

set -l commands show xml watch request auth-failed wait companion objects dump record check help

# FIELD= first, then FIELD=LABEL for a value set's labels.
function __vostrelctl_conditions
    set -l token (commandline -ct)
    if not string match -q -- '*=*' $token
        for field in ClientLoginOption ClientLoginParamsSource AuthenticationName ComputerName DomainName \
                DomainSID HostLocation ServerName ServerPort SSLMode LumacordMode LumacordVennetID LumacordController
            echo $field=
        end
        return
    end
    set -l field (string split -m 1 = -- $token)[1]
    set -l labels
    switch (string lower -- $field)
        case clientloginoption vostrelloginoption
            set labels UNKNOWN USEREXPLICIT USERIMPLICIT COMPUTEREXPLICIT COMPUTERIMPLICIT
        case clientloginparamssource
            set labels UNKNOWN VOSTRELN3 TSPUICOMPONENT TSPQUERYPROCESSONDESKTOP PALVERON
        case hostlocation
            set labels remote local dns unknown
        case sslmode lumacordmode
            set labels off enabled forced other
    end
    for label in $labels
        echo $field=$label
    end
end

complete -c vostrelctl -f
set -l none "not __fish_seen_subcommand_from $commands"
complete -c vostrelctl -n $none -l version -d 'Print the version'
complete -c vostrelctl -s h -l help -d 'Print the help'
complete -c vostrelctl -n $none -a show -d 'Print the published record as the dialog shows it'
complete -c vostrelctl -n $none -a xml -d 'Print the published XML document, the password masked'
complete -c vostrelctl -n $none -a watch -d 'Print the record and every update'
complete -c vostrelctl -n $none -a request -d 'Ask for fresh data and time the round trip'
complete -c vostrelctl -n $none -a auth-failed -d 'Tell the driver that authentication failed'
complete -c vostrelctl -n $none -a wait -d 'Wait until the record holds FIELD=VALUE ..., or is valid or invalid'
complete -c vostrelctl -n $none -a companion -d 'Status, start or stop of vostreln3.exe'
complete -c vostrelctl -n $none -a objects -d 'The state of every named object of the exchange'
complete -c vostrelctl -n $none -a dump -d "The segment's bytes as xxd shows them, the password masked"
complete -c vostrelctl -n $none -a record -d 'Record every document, outcome and notice as JSON Lines'
complete -c vostrelctl -n $none -a check -d 'Check the driver and companion against what the tester relies on'
complete -c vostrelctl -n $none -a help -d 'Print the help of a command'
complete -c vostrelctl -n '__fish_seen_subcommand_from help' -a 'show xml watch request auth-failed wait companion objects dump record check'

complete -c vostrelctl -n '__fish_seen_subcommand_from show watch request companion objects check' -s j -l json -d 'JSON output'
complete -c vostrelctl -n '__fish_seen_subcommand_from show watch request' -l crlf -d "End lines with CR LF, the dialog's bytes"
complete -c vostrelctl -n '__fish_seen_subcommand_from watch request wait companion record check' -s t -l timeout -x -d 'Give up after a duration: 5, 0.5, 500ms, 2s, 1min'
complete -c vostrelctl -n '__fish_seen_subcommand_from xml dump' -l show-password -d 'Print the password as it stands'
complete -c vostrelctl -n '__fish_seen_subcommand_from dump' -s l -l length -x -d 'Show the first N bytes'
complete -c vostrelctl -n '__fish_seen_subcommand_from show' -s f -l field -x -a 'ClientLoginOption ClientLoginParamsSource AuthenticationName ComputerName DomainName DomainSID HostLocation ServerName ServerPort SSLMode LumacordMode LumacordVennetID LumacordController' -d "Print one field's value alone"
complete -c vostrelctl -n '__fish_seen_subcommand_from request' -s n -l count -x -d "Make N requests and print the round trips' figures"
complete -c vostrelctl -n '__fish_seen_subcommand_from request' -s q -l quiet -d 'Print nothing on standard output'
complete -c vostrelctl -n '__fish_seen_subcommand_from watch' -s c -l changes -d 'Print only the fields that changed'
complete -c vostrelctl -n '__fish_seen_subcommand_from watch' -s n -l count -x -d 'Stop after N updates after the first record'
complete -c vostrelctl -n '__fish_seen_subcommand_from wait' -l valid -d 'Wait for a valid record'
complete -c vostrelctl -n '__fish_seen_subcommand_from wait' -l invalid -d 'Wait for a published record that is not valid'
complete -c vostrelctl -n '__fish_seen_subcommand_from wait' -a '(__vostrelctl_conditions)'
complete -c vostrelctl -n '__fish_seen_subcommand_from companion; and not __fish_seen_subcommand_from status start stop' -a 'status start stop'
complete -c vostrelctl -n '__fish_seen_subcommand_from objects' -l no-legend -d "Leave out the table's heading"
complete -c vostrelctl -n '__fish_seen_subcommand_from objects' -s H -l holders -d 'Also the processes that hold each object'
complete -c vostrelctl -n '__fish_seen_subcommand_from record' -s o -l output -r -F -d 'Write the recording into FILE'
complete -c vostrelctl -n '__fish_seen_subcommand_from record' -l with-password -d "Keep the password; the file is its owner's only"
complete -c vostrelctl -n '__fish_seen_subcommand_from check' -s e -l expect -d 'The words FIELD=VALUE name what the record must hold'
complete -c vostrelctl -n '__fish_seen_subcommand_from check; and __fish_seen_argument -s e -l expect' -a '(__vostrelctl_conditions)'
complete -c vostrelctl -n '__fish_seen_subcommand_from check' -s n -l rounds -x -d 'Make N requests (default 20)'
complete -c vostrelctl -n '__fish_seen_subcommand_from check' -l shutdown -d 'Also ask the companion to shut down and check that it ends'
complete -c vostrelctl -n '__fish_seen_subcommand_from check' -l junit -r -F -d 'Also write the checks to a file as JUnit XML'
