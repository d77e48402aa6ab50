; A DOS stand-in for TELIX.EXE: writes the current drive and directory and the
; command tail (PSP offset 80h) to TAIL.TXT in its current directory, and exits.
;
; One flat image: the 32-byte header is followed by the code, and CS and SS
; start two paragraphs below the load segment, so that offsets counted from
; the start of the file are offsets in the segment.
        bits 16
        org 0
header:
        db 'MZ'
        dw file_size % 512              ; bytes in the last page
        dw (file_size + 511) / 512      ; pages in the file
        dw 0                            ; relocations
        dw 2                            ; header size in paragraphs
        dw 0x0100                       ; minimum extra paragraphs
        dw 0xFFFF                       ; maximum extra paragraphs
        dw 0xFFFE                       ; initial SS, relative
        dw stack_top                    ; initial SP
        dw 0                            ; checksum
        dw start                        ; initial IP
        dw 0xFFFE                       ; initial CS, relative
        dw 0x1C                         ; relocation table offset
        dw 0                            ; overlay
        times 32 - ($ - header) db 0

start:
        mov ax, cs
        mov ds, ax                      ; our data lives in the code segment
        mov [psp], es                   ; ES points at the PSP on entry
        ; current drive as a letter, then ":\"
        mov ah, 0x19
        int 0x21
        add al, 'A'
        mov [line], al
        ; current directory after "X:\"
        mov ah, 0x47
        xor dl, dl
        mov si, line + 3
        int 0x21
        ; find the end of the directory text
        mov di, line + 3
.find:  cmp byte [di], 0
        je .found
        inc di
        jmp .find
.found: mov byte [di], 13
        mov byte [di + 1], 10
        add di, 2
        ; copy the command tail from PSP:80h
        push ds
        mov ds, [cs:psp]
        xor ch, ch
        mov cl, [0x80]
        mov si, 0x81
        push cs
        pop es
        rep movsb
        pop ds
        mov byte [di], 13
        mov byte [di + 1], 10
        add di, 2
        mov [length], di
        sub word [length], line
        ; create TAIL.TXT and write the line
        mov ah, 0x3C
        xor cx, cx
        mov dx, name
        int 0x21
        jc .out
        mov bx, ax
        mov ah, 0x40
        mov cx, [length]
        mov dx, line
        int 0x21
        mov ah, 0x3E
        int 0x21
.out:   mov ax, 0x4C00
        int 0x21

psp:    dw 0
length: dw 0
name:   db 'TAIL.TXT', 0
line:   db '?:\'
        times 200 db 0
        times 128 db 0
stack_top:
file_size equ $ - header
